// Widths are HarfBuzz advances over the face's fallback chain. cutText
// works in UTF-16 units between composed character sequences (ICU's character
// break iterator), guessing the cut from the average advance first so that a
// long text is usually settled in a few measurements.
#include "rt2/render2d/TextMeasure.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFramesetter.h"
#include "rt2/base/MainThread.h"
#include "rt2/render2d/FontFace.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace vorel {

namespace {

// Once the remaining room is below a pixel, no longer prefix is worth a
// measurement.
constexpr float closeEnough = 1.0f;

bool isCanvasSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The process's character break iterator (main thread only), made once.
icu::BreakIterator* characterIterator()
{
    static std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return iterator.get();
}

class ComposedText {
public:
    ComposedText(const FontFace& face, std::string_view text)
        : m_face(face)
        , m_text(icu::UnicodeString::fromUTF8(
              icu::StringPiece(text.data(), int32_t(std::min<size_t>(text.size(), INT32_MAX)))))
        , m_iterator(characterIterator())
    {
        if (m_iterator)
            m_iterator->setText(m_text);
    }

    int32_t length() const { return m_text.length(); }

    // The start of the composed sequence holding unit `offset`.
    int32_t sequenceStart(int32_t offset) const
    {
        if (!m_iterator || offset <= 0 || offset >= length())
            return std::clamp(offset, 0, length());
        // preceding() first moves an offset inside a surrogate pair back to
        // the pair's start, so it is asked about the unit after `offset`.
        return m_iterator->isBoundary(offset) ? offset : m_iterator->preceding(offset + 1);
    }
    // The end of the composed sequence that starts at `offset`.
    int32_t sequenceEnd(int32_t offset) const
    {
        if (!m_iterator)
            return std::min(offset + 1, length());
        const int32_t end = m_iterator->following(offset);
        return end == icu::BreakIterator::DONE ? length() : end;
    }

    std::string prefix(int32_t units) const
    {
        std::string bytes;
        m_text.tempSubString(0, units).toUTF8String(bytes);
        return bytes;
    }
    float prefixWidth(int32_t units) const { return measureString(m_face, prefix(units)); }
    int32_t prefixBytes(int32_t units) const { return int32_t(prefix(units).size()); }

private:
    const FontFace& m_face;
    icu::UnicodeString m_text;
    icu::BreakIterator* m_iterator;
};

} // namespace

CTLine layoutTextLine(const FontFace& face, std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFont* font = face.font();
    if (!font)
        return CTLine({}, 0, 0, 0, 0, 0);
    if (std::none_of(text.begin(), text.end(), isCanvasSpace))
        return CTFramesetter(*font, text).createLine();
    std::string spaced(text);
    std::replace_if(spaced.begin(), spaced.end(), isCanvasSpace, ' ');
    return CTFramesetter(*font, spaced).createLine();
}

float measureString(const FontFace& face, std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    return text.empty() ? 0 : layoutTextLine(face, text).advanceWidth();
}

int32_t cutText(const FontFace& face, std::string_view text, float maxWidth)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float width = measureString(face, text);
    if (width <= maxWidth || text.empty())
        return -1;
    const ComposedText composed(face, text);
    const int32_t n = composed.length();
    if (n == 0)
        return -1;
    if (n == 1)
        return 0;

    // NaN and negative limits fit nothing: the guess is then the first unit.
    const float ratio = maxWidth > 0 ? maxWidth / width * float(n) : 0;
    const int32_t guess = std::min(std::max(int32_t(ratio), 1), n - 1);
    const int32_t p = composed.sequenceStart(guess);
    const float prefixWidth = composed.prefixWidth(p);
    int32_t lo = 0;
    int32_t hi = p;
    if (prefixWidth <= maxWidth) {
        if (maxWidth - prefixWidth < closeEnough)
            return composed.prefixBytes(p);
        lo = p;
        hi = n;
    }
    while (lo < hi) {
        int32_t mid = composed.sequenceStart(lo + (hi - lo) / 2);
        if (mid == lo) {
            mid = composed.sequenceEnd(lo);
            if (mid >= hi)
                break;
        }
        const float midWidth = composed.prefixWidth(mid);
        if (midWidth <= maxWidth) {
            if (maxWidth - midWidth < closeEnough)
                return composed.prefixBytes(mid);
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return composed.prefixBytes(lo);
}

} // namespace vorel
