// Plain text measured with the shared fonts.
#include "platform/uikit/NSStringDrawing.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFramesetter.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

CGRect boundingRectWithSize(std::string_view text, CGSize size, const UIFont& font)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto ctFont = font.ctFont();
    if (!ctFont)
        return {};
    const CTFrameSize fits = CTFramesetter(*ctFont, text).suggestFrameSize(size.width);
    // A limit of zero or less leaves the laid-out height alone. With a limit of 40, text that lays
    // out 55 tall gives 40, and text 30 tall stays 30.
    const float height = size.height > 0 ? std::min(fits.height, size.height) : fits.height;
    return { 0, 0, fits.width, height };
}

} // namespace vorel
