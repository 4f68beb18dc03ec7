// Fuzz target: the JSON reader on any bytes, then the writer on what it read.
#include "rt2/base/Json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (vorel::JsonNumbers numbers : { vorel::JsonNumbers::AsNumbers, vorel::JsonNumbers::AsText }) {
        if (auto document = vorel::parseJson(text, numbers))
            (void)vorel::toJsonText(*document);
    }
    return 0;
}
