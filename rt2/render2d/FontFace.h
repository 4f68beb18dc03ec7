// The font faces of 2D text: one FontFace per (size, stroke width, family,
// bold, italic), made the first time a text asks for it and kept for the life
// of the runtime, and the font files games load (FontFileRecord), registered
// with the platform font manager while a face or the file map holds them.
// REQUIRES: main thread only; the caches are not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class CTFont;

// A game font file, registered with the platform font manager for as long as
// the record lives (the file map holds one reference, each face made from the
// file another).
class FontFileRecord {
public:
    // Null when the file is no font FreeType can read.
    static std::shared_ptr<FontFileRecord> create(const std::string& path);
    ~FontFileRecord();
    FontFileRecord(const FontFileRecord&) = delete;
    FontFileRecord& operator=(const FontFileRecord&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& postScriptName() const { return m_postScriptName; }

private:
    FontFileRecord(std::string path, std::string postScriptName);

    std::string m_path;
    std::string m_postScriptName;
};

struct FontKey {
    float size { 0 }; // device pixels: font size x scale
    float strokeWidth { 0 }; // line width x scale for text records, 0 for measuring
    std::string family; // after mapFontFamily: a font file path or a family name
    bool bold { false };
    bool italic { false };

    bool operator==(const FontKey&) const = default;
};

// A defined hash of every field that equality compares (a size of 0 and -0
// hash alike, as they compare equal).
struct FontKeyHash {
    size_t operator()(const FontKey& key) const;
};

class FontFace {
public:
    // Makes the face for `key`: from the font file the family names when it
    // is one (a path, absolute or in the application's resources) that loads,
    // else from the family as a platform family name.
    explicit FontFace(const FontKey& key);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    float size() const { return m_size; }
    float strokeWidth() const { return m_strokeWidth; }
    const std::shared_ptr<FontFileRecord>& file() const { return m_file; }
    // The platform font; null only when the system has no fonts at all.
    CTFont* font() const { return m_font.get(); }
    // The family the platform chose, for faces made from a name.
    const std::string& familyName() const { return m_familyName; }
    float height() const { return m_ascent + m_descent; }
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }

private:
    float m_size;
    float m_strokeWidth;
    std::shared_ptr<FontFileRecord> m_file;
    std::shared_ptr<CTFont> m_font;
    std::string m_familyName;
    float m_ascent { 0 };
    float m_descent { 0 };
    bool m_bold;
    bool m_italic;
};

// The cached face for `key` (its family already mapped), made on first use.
// A size or stroke width that is not finite is taken as 0.
std::shared_ptr<const FontFace> getFontFace(FontKey key);

// The record of the font file at `path` (absolute), loaded and registered on
// first use and kept in the file map; null when the file is no font.
std::shared_ptr<FontFileRecord> loadFontFile(const std::string& path);
// The file map's record for `path`; null when the map has none.
std::shared_ptr<FontFileRecord> findFontFileRecord(const std::string& path);

// Loads and registers the font file at `path` (absolute, or in the
// application's resources) and gives its PostScript name; "" when the file
// does not exist or is no font.
std::string registerFontFile(const std::string& path);
std::string registerFontFile(const char* path);

// Drops every cached face, the text bitmap and texture, and the file map
// (unregistering the game fonts). The runtime reset calls it.
void clearFontCaches();

} // namespace vorel
