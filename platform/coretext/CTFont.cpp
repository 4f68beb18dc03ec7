// A font's fallback chain. Fontconfig orders the chain once when the font is
// made; opening every face of it up front would read dozens of files on a
// desktop with many fonts, so faces open on first use.
#include "platform/coretext/CTFont.h"

#include "rt2/base/Assert.h"
#include "rt2/base/MainThread.h"

#include <unicode/utf8.h>

namespace vorel {

// m_faces and m_tried take their length from m_chain, not from the parameter, which has been moved
// from by then. This relies on m_chain being declared before them in the class.
CTFont::CTFont(FT_Library library, std::vector<FaceSource> chain, float pixelSize, bool oblique)
    : m_library(library)
    , m_chain(std::move(chain))
    , m_faces(m_chain.size())
    , m_tried(m_chain.size(), false)
    , m_size(pixelSize)
    , m_oblique(oblique)
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(!m_chain.empty() && "a font needs at least one face; CTFontManager returns null instead");
}

CTFontFace* CTFont::face(size_t index)
{
    // Marked before opening, so a face that fails to open stays null and is not tried again on
    // every lookup. The index is not checked here; callers keep it below the chain's length.
    if (!m_tried[index]) {
        m_tried[index] = true;
        const FaceSource& source = m_chain[index];
        m_faces[index]
            = CTFontFace::create(m_library, source.path, source.index, m_size, { m_oblique, source.embolden });
    }
    return m_faces[index].get();
}

CTFontFace* CTFont::primaryFace()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Entries that do not open are skipped, so the primary face may sit at index 1 or later.
    for (size_t i = 0; i < m_chain.size(); ++i) {
        if (CTFontFace* found = face(i))
            return found;
    }
    return nullptr;
}

std::string CTFont::familyName()
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFontFace* primary = primaryFace();
    return primary ? primary->familyName() : std::string();
}

CTFontFace* CTFont::faceForCharacter(char32_t c, bool emoji)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The colour flag is tested before face(i), so this pass opens no plain face. With a text font
    // at 0 and a colour font at 1 both having the character, emoji picks 1 and plain text picks 0.
    for (size_t i = 0; emoji && i < m_chain.size(); ++i) {
        CTFontFace* candidate = m_chain[i].color ? face(i) : nullptr;
        if (candidate && candidate->glyphForCharacter(c))
            return candidate;
    }
    for (size_t i = 0; i < m_chain.size(); ++i) {
        CTFontFace* candidate = face(i);
        if (candidate && candidate->glyphForCharacter(c))
            return candidate;
    }
    return primaryFace();
}

bool CTFont::hasGlyphsForText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // U8_NEXT counts in int32_t, so bytes past INT32_MAX are not looked at.
    const int32_t length = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // Moves i past the character; malformed UTF-8 gives a negative c, which makes the answer
        // false below.
        U8_NEXT(bytes, i, length, c);
        if (c == '\n')
            continue;
        const CTFontFace* found = c < 0 ? nullptr : faceForCharacter(char32_t(c));
        // faceForCharacter falls back to the primary face when no face has the glyph, so a
        // non-null result proves nothing until the glyph is looked up again.
        if (!found || !found->glyphForCharacter(char32_t(c)))
            return false;
    }
    return true;
}

size_t CTFont::chainIndexOf(const CTFontFace* wanted) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (size_t i = 0; i < m_faces.size(); ++i) {
        // Unopened entries are null too; without the check, a null `wanted` would match the first
        // of them.
        if (wanted && m_faces[i].get() == wanted)
            return i;
    }
    return npos;
}

float CTFont::ascent()
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFontFace* primary = primaryFace();
    return primary ? primary->ascent() : 0;
}

float CTFont::descent()
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFontFace* primary = primaryFace();
    return primary ? primary->descent() : 0;
}

float CTFont::leading()
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFontFace* primary = primaryFace();
    return primary ? primary->leading() : 0;
}

} // namespace vorel
