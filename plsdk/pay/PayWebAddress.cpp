#include "plsdk/pay/PayWebAddress.h"

#include <cctype>

namespace vorel {

bool isPayWebAddress(std::string_view url)
{
    auto startsWithScheme = [url](std::string_view scheme) {
        if (url.size() <= scheme.size())
            return false;
        for (size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        }
        return true;
    };
    size_t hostStart = 0;
    if (startsWithScheme("http://"))
        hostStart = 7;
    else if (startsWithScheme("https://"))
        hostStart = 8;
    else
        return false;
    // A host must follow: not the end, a path, a query or a fragment.
    const char first = url[hostStart];
    return first != '/' && first != '?' && first != '#' && first != '\\';
}

} // namespace vorel
