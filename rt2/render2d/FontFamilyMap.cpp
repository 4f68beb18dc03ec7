/*
 * Looks a requested font family up in a small fixed table, top to bottom, and returns the
 * replacement family of the first row that matches, or a copy of the request when none does.
 */
#include "rt2/render2d/FontFamilyMap.h"

#include <algorithm>
#include <cctype>

namespace vorel {

namespace {

struct FamilyMapping {
    std::string_view given;
    // False for the names written in Chinese characters, which are compared byte for byte.
    bool caseInsensitive;
    std::string_view platform;
};

// "\5b8b\4f53" is 宋体 as a CSS escape, as some games write it.
constexpr FamilyMapping familyMap[] = {
    { "simsun", true, "Songti SC" },
    { "宋体", false, "Songti SC" },
    { "\\5b8b\\4f53", true, "Songti SC" },
    { "黑体", false, "PingFang SC" },
    { "微软雅黑", false, "PingFang SC" },
    { "微軟正黑體", false, "PingFang TC" },
    { "microsoft jhenghei", true, "PingFang TC" },
    { "微軟新細明體", false, "Songti TC" },
    { "ms mingliu", true, "Songti TC" },
};

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower needs a value in unsigned char's range; UTF-8 bytes above 127 are negative where
        // char is signed.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string mapFontFamily(std::string_view family)
{
    for (const FamilyMapping& mapping : familyMap) {
        if (mapping.caseInsensitive ? equalsIgnoringAsciiCase(family, mapping.given) : family == mapping.given)
            return std::string(mapping.platform);
    }
    return std::string(family);
}

} // namespace vorel
