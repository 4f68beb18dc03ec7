// The custom font map, ordered by family name.
#include "rt2/render2d/displaylist/CustomFontMap.h"

#include <map>

namespace vorel {

namespace {

std::map<std::string, std::string, std::less<>>& customFonts()
{
    static std::map<std::string, std::string, std::less<>> fonts;
    return fonts;
}

} // namespace

void setCustomFont(const std::string& family, const std::string& path)
{
    customFonts()[family] = path;
}

const std::string* findCustomFont(const std::string& family)
{
    const auto found = customFonts().find(family);
    return found == customFonts().end() ? nullptr : &found->second;
}

const std::string& customFontPathOr(const std::string& family)
{
    const std::string* path = findCustomFont(family);
    return path ? *path : family;
}

void clearCustomFonts()
{
    customFonts().clear();
}

} // namespace vorel
