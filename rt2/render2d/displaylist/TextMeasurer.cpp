// The current text measurer: one process-wide slot, filled for as long as a
// renderer (or a test) holds a TextMeasurerScope.
#include "rt2/render2d/displaylist/TextMeasurer.h"

#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

TextMeasurer* s_current = nullptr;

} // namespace

TextMeasurer* currentTextMeasurer()
{
    return s_current;
}

TextMeasurerScope::TextMeasurerScope(TextMeasurer* measurer)
    : m_previous(s_current)
{
    VOREL_ASSERT_MAIN_THREAD();
    s_current = measurer;
}

TextMeasurerScope::~TextMeasurerScope()
{
    s_current = m_previous;
}

} // namespace vorel
