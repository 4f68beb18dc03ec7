// CTFontManager: the fonts text can use: the system's, found through
// fontconfig, and the font files registered at run time (a game's own fonts).
// Fonts are made by family name, weight and size, with the fallback chain
// fontconfig orders for that request. The platform's Chinese families
// ("PingFang SC/TC", "Songti SC/TC") are aliases of the Noto CJK families,
// or of WenQuanYi Micro Hei when those are not installed.
// REQUIRES: main thread only.
#pragma once

#include "platform/coretext/CTFont.h"
#include "platform/coretext/FontHandles.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vorel {

class CTFontManager {
public:
    // The family the system font resolves from.
    static constexpr std::string_view systemFontFamily = "sans-serif";

    // Loads the system's font configuration. Without fontconfig or FreeType
    // (logged) the manager makes no fonts.
    CTFontManager();
    ~CTFontManager();
    CTFontManager(const CTFontManager&) = delete;
    CTFontManager& operator=(const CTFontManager&) = delete;

    // The process's manager, made on first use; labels and the canvas use it.
    static CTFontManager& shared();

    // Makes the font file at `path` available to this manager's lookups and
    // returns its family name; empty (and logged) when the file is no font
    // FreeType can read.
    std::string registerFontsForURL(const std::filesystem::path& path);

    struct RegisteredFont {
        std::string family;
        std::string postScriptName;
        // False when fontconfig refused the file: the font is still usable
        // from its file, but not by its family name.
        bool registered { false };
    };
    // registerFontsForURL, also giving the font's PostScript name; nullopt
    // when the file is no font. Each registration is undone by one
    // unregisterFontFile of the same path.
    std::optional<RegisteredFont> registerFontFile(const std::filesystem::path& path);
    // Drops one registration of `path`; its fonts leave the lookups when the
    // last one goes. Fonts already made keep their faces.
    void unregisterFontFile(const std::filesystem::path& path);

    // The font of `family` (any fontconfig family or generic name) at
    // `pixelSize`, bold or regular, upright or slanted; an unknown family
    // gets fontconfig's default. Bold of a family without a bold face is
    // emboldened. Null when the system has no fonts at all. Fonts are shared:
    // the same request returns the same font while the manager lives.
    std::shared_ptr<CTFont> createFont(
        std::string_view family, float pixelSize, bool bold = false, bool italic = false);
    // The font of face 0 of the file at `path`, followed by the system
    // font's chain for the characters it lacks; bold is emboldened unless
    // the file's face is bold. Null when the file is no font.
    std::shared_ptr<CTFont> createFontFromFile(
        const std::filesystem::path& path, float pixelSize, bool bold = false, bool italic = false);

private:
    using FontKey = std::tuple<std::string, float, bool, bool>;
    // A request looked up without copying its family (labels ask each frame).
    using FontRequest = std::tuple<std::string_view, float, bool, bool>;

    std::vector<CTFont::FaceSource> sortedChain(std::string_view family, bool bold);
    void rebuildAppFonts();

    FreeTypeLibrary m_library;
    FontConfig m_config;
    std::map<FontKey, std::shared_ptr<CTFont>, std::less<>> m_fonts;
    // Registered files, once per registration, in order.
    std::vector<std::string> m_appFontFiles;
};

} // namespace vorel
