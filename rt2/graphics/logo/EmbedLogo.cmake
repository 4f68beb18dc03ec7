# Writes the logo PNG as a byte array in a C++ source, at build time:
#   cmake -DINPUT=vorel-logo.png -DOUTPUT=VorelLogoData.cpp -P EmbedLogo.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from vorel-logo.png by EmbedLogo.cmake; do not edit.
#include \"rt2/graphics/VorelLogoData.h\"

namespace vorel {

namespace {

const uint8_t logoBytes[${byte_count}] = {
    ${bytes}
};

} // namespace

std::span<const uint8_t> vorelLogoPng()
{
    return logoBytes;
}

} // namespace vorel
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
