// CTFont: a font at one size as text sees it: the face that best matches the
// requested family and weight, followed by the faces that cover what it lacks
// (so that Chinese text in a Latin family still finds a CJK face). Faces are
// opened the first time a character needs them.
// REQUIRES: main thread only.
#pragma once

#include "platform/coretext/CTFontFace.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

class CTFont {
public:
    // One entry of the fallback chain: a face of a font file.
    struct FaceSource {
        std::string path;
        int index { 0 };
        // Drawn synthetically bold: bold was asked and the face is lighter.
        bool embolden { false };
        // The face's glyphs carry their own colours (an emoji font).
        bool color { false };
    };

    // `chain` in order of preference; `library` must outlive the font.
    // `oblique`: every face is slanted by the italic text matrix.
    // REQUIRES: `chain` is not empty.
    CTFont(FT_Library library, std::vector<FaceSource> chain, float pixelSize, bool oblique = false);
    CTFont(const CTFont&) = delete;
    CTFont& operator=(const CTFont&) = delete;

    float size() const { return m_size; }
    bool isOblique() const { return m_oblique; }
    // The first face of the chain that opens; null when none does.
    CTFontFace* primaryFace();
    // The family name of the primary face; empty when there is none.
    std::string familyName();

    // The first face of the chain with a glyph for `c`; the primary face when
    // none has one (it then draws its missing-glyph box); null without faces.
    // With `emoji`, a colour face with a glyph for `c` comes before the
    // others, as emoji show in colour even where a text font has them.
    // The face lives as long as this font.
    CTFontFace* faceForCharacter(char32_t c, bool emoji = false);
    // Whether some face of the chain has a glyph for every character of the
    // UTF-8 `text` (line breaks aside).
    bool hasGlyphsForText(std::string_view text);

    // The same face in another size of this font (made from the same chain):
    // where `face` of this font sits in the chain, and the face there.
    // chainIndexOf returns npos for a face of another font; faceAt returns
    // null for an index past the chain or a face that does not open.
    size_t chainIndexOf(const CTFontFace* face) const;
    CTFontFace* faceAt(size_t index) { return index < m_chain.size() ? face(index) : nullptr; }
    static constexpr size_t npos = size_t(-1);

    // The primary face's metrics (0 without faces).
    float ascent();
    float descent();
    float leading();
    float lineHeight() { return ascent() + descent() + leading(); }

private:
    CTFontFace* face(size_t index);

    FT_Library m_library;
    std::vector<FaceSource> m_chain;
    // Opened faces by chain index; null until opened or when opening failed.
    std::vector<std::unique_ptr<CTFontFace>> m_faces;
    std::vector<bool> m_tried;
    float m_size;
    bool m_oblique;
};

} // namespace vorel
