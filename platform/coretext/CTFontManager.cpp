// Font lookup on fontconfig. The manager keeps its own configuration, so that
// fonts registered with one manager (a test's) do not leak into another; the
// shared manager is the process's. A font's chain is fontconfig's sorted list,
// trimmed to the faces that add characters, so the first face is the best
// match and the later ones fill in scripts it lacks.
#include "platform/coretext/CTFontManager.h"

#include "rt2/base/Log.h"

#include <cmath>

namespace vorel {

namespace {

// Sizes are keys of the font cache; text size changes are rare, but a script
// animating a font size would otherwise grow it without bound.
constexpr size_t maximumCachedFonts = 64;

} // namespace

CTFontManager::CTFontManager()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        vorel::log(LogLevel::Error, "Font: FreeType cannot start; no text is drawn");
    else
        m_library.reset(library);
    m_config.reset(FcInitLoadConfigAndFonts());
    if (!m_config)
        vorel::log(LogLevel::Error, "Font: fontconfig cannot load its configuration; no text is drawn");
}

CTFontManager::~CTFontManager() = default;

CTFontManager& CTFontManager::shared()
{
    static CTFontManager manager;
    return manager;
}

std::string CTFontManager::registerFontsForURL(const std::filesystem::path& path)
{
    if (!m_config)
        return {};
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    int faces = 0;
    FontPattern pattern(FcFreeTypeQuery(file, 0, nullptr, &faces));
    FcChar8* family = nullptr;
    if (!pattern || FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch || !family) {
        vorel::log(LogLevel::Error, "Font: %s is no font file", path.c_str());
        return {};
    }
    if (!FcConfigAppFontAddFile(m_config.get(), file)) {
        vorel::log(LogLevel::Error, "Font: cannot register %s", path.c_str());
        return {};
    }
    // A cached font of this family was resolved without the new file.
    m_fonts.clear();
    return reinterpret_cast<const char*>(family);
}

std::shared_ptr<CTFont> CTFontManager::createFont(std::string_view family, float pixelSize, bool bold)
{
    if (!m_config || !m_library || !std::isfinite(pixelSize))
        return nullptr;
    FontKey key { std::string(family), pixelSize, bold };
    if (auto found = m_fonts.find(key); found != m_fonts.end())
        return found->second;

    FontPattern pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    const std::string familyText(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(m_config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FontSet sorted(FcFontSort(m_config.get(), pattern.get(), FcTrue, nullptr, &result));

    std::vector<CTFont::FaceSource> chain;
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        chain.push_back({ reinterpret_cast<const char*>(file), index });
    }
    if (chain.empty()) {
        vorel::log(LogLevel::Error, "Font: no font for \"%s\"", familyText.c_str());
        return nullptr;
    }
    if (m_fonts.size() >= maximumCachedFonts)
        m_fonts.clear();
    auto font = std::make_shared<CTFont>(m_library.get(), std::move(chain), pixelSize);
    m_fonts.emplace(std::move(key), font);
    return font;
}

} // namespace vorel
