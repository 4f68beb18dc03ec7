/*
 * Chooses between two fixed sets of bar heights at each call, so a changed bottom inset counts
 * from the next call.
 */
#include "platform/uikit/UIBarMetrics.h"

#include "platform/uikit/UIApplication.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UIBarMetrics UIBarMetrics::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UIApplication::sharedApplication().windowSafeAreaInsets().bottom > 0)
        return { 88, 83, 34 };
    return { 64, 49, 0 };
}

} // namespace vorel
