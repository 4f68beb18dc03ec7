// CTFontManager: the fonts text can use: the system's, found through
// fontconfig, and the font files registered at run time (a game's own fonts).
// Fonts are made by family name, weight and size, with the fallback chain
// fontconfig orders for that request.
// REQUIRES: main thread only.
#pragma once

#include "platform/coretext/CTFont.h"
#include "platform/coretext/FontHandles.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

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

    // The font of `family` (any fontconfig family or generic name) at
    // `pixelSize`, bold or regular; an unknown family gets fontconfig's
    // default. Null when the system has no fonts at all. Fonts are shared:
    // the same request returns the same font while the manager lives.
    std::shared_ptr<CTFont> createFont(std::string_view family, float pixelSize, bool bold = false);

private:
    using FontKey = std::tuple<std::string, float, bool>;

    FreeTypeLibrary m_library;
    FontConfig m_config;
    std::map<FontKey, std::shared_ptr<CTFont>> m_fonts;
};

} // namespace vorel
