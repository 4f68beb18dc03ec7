// Views' fonts resolved through the process's font manager.
#include "platform/uikit/UIFont.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFontManager.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UIFont UIFont::systemFontOfSize(float size)
{
    VOREL_ASSERT_MAIN_THREAD();
    return { std::string(CTFontManager::systemFontFamily), size, false };
}

UIFont UIFont::boldSystemFontOfSize(float size)
{
    VOREL_ASSERT_MAIN_THREAD();
    return { std::string(CTFontManager::systemFontFamily), size, true };
}

std::shared_ptr<CTFont> UIFont::ctFont(float scale) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // The scale turns points into pixels before the font is made: 17 points at scale 2 asks for
    // size 34.
    return CTFontManager::shared().createFont(familyName, pointSize * scale, bold);
}

float UIFont::lineHeight() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto font = ctFont();
    // Measured at the default scale of 1, so the result is in points. Without a font, 17 points
    // give 17 * 1.2 = 20.4.
    return font ? font->lineHeight() : pointSize * 1.2f;
}

} // namespace vorel
