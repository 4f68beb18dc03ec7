/*
 * Sets the insets once, on waking, from the image and title the button holds then.
 */
#include "plsdk/core/TSQImageTitleBtn.h"

#include "plsdk/core/UIButtonExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void TSQImageTitleBtn::awakeFromNib()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIButtonExtension::layoutButtonWithEdgeInsetsStyleImageTitleSpace(*this, 0, 10);
}

} // namespace vorel
