// Font lookup on fontconfig. The manager keeps its own configuration, so that
// fonts registered with one manager (a test's) do not leak into another; the
// shared manager is the process's. A font's chain is fontconfig's sorted list,
// trimmed to the faces that add characters, so the first face is the best
// match and the later ones fill in scripts it lacks.
#include "platform/coretext/CTFontManager.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// Sizes are keys of the font cache; text size changes are rare, but a script
// animating a font size would otherwise grow it without bound.
constexpr size_t maximumCachedFonts = 64;

// The platform's Chinese families as fontconfig aliases: the Noto CJK family
// of the same style when installed, else WenQuanYi Micro Hei.
constexpr const char* platformFamilyAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>PingFang SC</family>
    <prefer><family>Noto Sans CJK SC</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>PingFang TC</family>
    <prefer><family>Noto Sans CJK TC</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Songti SC</family>
    <prefer><family>Noto Serif CJK SC</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Songti TC</family>
    <prefer><family>Noto Serif CJK TC</family><family>WenQuanYi Micro Hei</family></prefer></alias>
</fontconfig>
)";

struct FileQuery {
    FontPattern pattern;
    std::string family;
};

// Fontconfig's description of face 0 of the file; no pattern when the file
// is no font.
FileQuery queryFontFile(const std::filesystem::path& path)
{
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    int faces = 0;
    FileQuery query { FontPattern(FcFreeTypeQuery(file, 0, nullptr, &faces)), {} };
    FcChar8* family = nullptr;
    if (!query.pattern || FcPatternGetString(query.pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch || !family) {
        query.pattern.reset();
        return query;
    }
    query.family = reinterpret_cast<const char*>(family);
    return query;
}

} // namespace

CTFontManager::CTFontManager()
{
    VOREL_ASSERT_MAIN_THREAD();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        vorel::log(LogLevel::Error, "Font: FreeType cannot start; no text is drawn");
    else
        m_library.reset(library);
    m_config.reset(FcInitLoadConfigAndFonts());
    if (!m_config) {
        vorel::log(LogLevel::Error, "Font: fontconfig cannot load its configuration; no text is drawn");
        return;
    }
    if (!FcConfigParseAndLoadFromMemory(
            m_config.get(), reinterpret_cast<const FcChar8*>(platformFamilyAliases), FcTrue))
        vorel::log(LogLevel::Error, "Font: the platform family aliases do not load");
}

CTFontManager::~CTFontManager() = default;

CTFontManager& CTFontManager::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static CTFontManager manager;
    return manager;
}

std::string CTFontManager::registerFontsForURL(const std::filesystem::path& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::optional<RegisteredFont> font = registerFontFile(path);
    if (font && !font->registered)
        vorel::log(LogLevel::Error, "Font: cannot register %s", path.c_str());
    return font && font->registered ? font->family : std::string();
}

std::optional<CTFontManager::RegisteredFont> CTFontManager::registerFontFile(const std::filesystem::path& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_config || !m_library)
        return std::nullopt;
    const FileQuery query = queryFontFile(path);
    if (!query.pattern) {
        vorel::log(LogLevel::Error, "Font: %s is no font file", path.c_str());
        return std::nullopt;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(m_library.get(), path.c_str(), 0, &face)) {
        vorel::log(LogLevel::Error, "Font: %s is no font file", path.c_str());
        return std::nullopt;
    }
    FreeTypeFace owned(face);
    const char* postScriptName = FT_Get_Postscript_Name(face);
    RegisteredFont font { query.family, postScriptName ? postScriptName : "", false };
    if (!FcConfigAppFontAddFile(m_config.get(), reinterpret_cast<const FcChar8*>(path.c_str())))
        return font;
    font.registered = true;
    m_appFontFiles.push_back(path.string());
    // A cached font of this family was resolved without the new file.
    m_fonts.clear();
    return font;
}

void CTFontManager::unregisterFontFile(const std::filesystem::path& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto found = std::find(m_appFontFiles.begin(), m_appFontFiles.end(), path.string());
    if (found == m_appFontFiles.end())
        return;
    m_appFontFiles.erase(found);
    if (std::find(m_appFontFiles.begin(), m_appFontFiles.end(), path.string()) == m_appFontFiles.end())
        rebuildAppFonts();
}

// Fontconfig removes application fonts only all together: the set is cleared
// and the files still registered are added again.
void CTFontManager::rebuildAppFonts()
{
    FcConfigAppFontClear(m_config.get());
    std::vector<std::string> added;
    for (const std::string& file : m_appFontFiles) {
        if (std::find(added.begin(), added.end(), file) != added.end())
            continue;
        FcConfigAppFontAddFile(m_config.get(), reinterpret_cast<const FcChar8*>(file.c_str()));
        added.push_back(file);
    }
    m_fonts.clear();
}

std::vector<CTFont::FaceSource> CTFontManager::sortedChain(std::string_view family, bool bold)
{
    std::vector<CTFont::FaceSource> chain;
    FontPattern pattern(FcPatternCreate());
    if (!pattern)
        return chain;
    const std::string familyText(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(m_config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FontSet sorted(FcFontSort(m_config.get(), pattern.get(), FcTrue, nullptr, &result));

    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        // The configuration's synthetic-bold rule sets FC_EMBOLDEN on a
        // prepared match whose face is lighter than the bold asked for.
        FcBool embolden = FcFalse;
        if (bold) {
            FontPattern prepared(FcFontRenderPrepare(m_config.get(), pattern.get(), sorted->fonts[i]));
            if (prepared)
                FcPatternGetBool(prepared.get(), FC_EMBOLDEN, 0, &embolden);
        }
        FcBool color = FcFalse;
        FcPatternGetBool(sorted->fonts[i], FC_COLOR, 0, &color);
        chain.push_back({ reinterpret_cast<const char*>(file), index, embolden == FcTrue, color == FcTrue });
    }
    if (chain.empty())
        vorel::log(LogLevel::Error, "Font: no font for \"%s\"", familyText.c_str());
    return chain;
}

std::shared_ptr<CTFont> CTFontManager::createFont(std::string_view family, float pixelSize, bool bold, bool italic)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_config || !m_library || !std::isfinite(pixelSize))
        return nullptr;
    if (auto found = m_fonts.find(FontRequest { family, pixelSize, bold, italic }); found != m_fonts.end())
        return found->second;
    std::vector<CTFont::FaceSource> chain = sortedChain(family, bold);
    if (chain.empty())
        return nullptr;
    if (m_fonts.size() >= maximumCachedFonts)
        m_fonts.clear();
    auto font = std::make_shared<CTFont>(m_library.get(), std::move(chain), pixelSize, italic);
    m_fonts.emplace(FontKey { std::string(family), pixelSize, bold, italic }, font);
    return font;
}

std::shared_ptr<CTFont> CTFontManager::createFontFromFile(
    const std::filesystem::path& path, float pixelSize, bool bold, bool italic)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_config || !m_library || !std::isfinite(pixelSize))
        return nullptr;
    const FileQuery query = queryFontFile(path);
    if (!query.pattern)
        return nullptr;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(query.pattern.get(), FC_WEIGHT, 0, &weight);
    FcBool color = FcFalse;
    FcPatternGetBool(query.pattern.get(), FC_COLOR, 0, &color);
    std::vector<CTFont::FaceSource> chain { { path.string(), 0, bold && weight < FC_WEIGHT_DEMIBOLD,
        color == FcTrue } };
    for (CTFont::FaceSource& source : sortedChain(systemFontFamily, bold))
        chain.push_back(std::move(source));
    return std::make_shared<CTFont>(m_library.get(), std::move(chain), pixelSize, italic);
}

} // namespace vorel
