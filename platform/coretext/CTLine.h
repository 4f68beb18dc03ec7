// CTLine: one laid-out line of text: runs of shaped glyphs, each in one face
// and one attribute run of the source text, positioned from the line's start,
// with the line's typographic width and vertical metrics, and where in the
// source text it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorel {

class CTFontFace;

// Where a truncated line leaves its text out (CTFramesetter::createTruncatedLine).
enum class CTLineTruncation { Start, End, Middle };

struct CTGlyph {
    uint32_t index { 0 };
    // The glyph's origin: x from the line's start, y up from the baseline.
    float x { 0 };
    float y { 0 };
    // The byte offset in the source text of the characters it shows (its
    // cluster's first), so that places in the text are found on the line.
    uint32_t cluster { 0 };
};

struct CTRun {
    // Borrowed from the CTFont the line was laid out with; valid while it lives.
    CTFontFace* face { nullptr };
    // Which attribute run of the source text the glyphs come from.
    size_t attribute { 0 };
    std::vector<CTGlyph> glyphs;
};

class CTLine {
public:
    CTLine(std::vector<CTRun> runs, float width, float advance, float ascent, float descent, float leading,
        size_t stringStart = 0)
        : m_runs(std::move(runs))
        , m_width(width)
        , m_advance(advance)
        , m_ascent(ascent)
        , m_descent(descent)
        , m_leading(leading)
        , m_stringStart(stringStart)
    {
    }

    const std::vector<CTRun>& runs() const { return m_runs; }
    // The advance of the line without its trailing white space.
    float typographicWidth() const { return m_width; }
    // The advance of the whole line, trailing white space included.
    float advanceWidth() const { return m_advance; }
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }
    float leading() const { return m_leading; }
    float height() const { return m_ascent + m_descent + m_leading; }
    // The byte offset in the source text of the line's first character.
    size_t stringStart() const { return m_stringStart; }

private:
    std::vector<CTRun> m_runs;
    float m_width;
    float m_advance;
    float m_ascent;
    float m_descent;
    float m_leading;
    size_t m_stringStart;
};

} // namespace vorel
