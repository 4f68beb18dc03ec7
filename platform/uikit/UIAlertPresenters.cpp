/*
 * Resolves the default presenter afresh on each lookup, so setDefault() affects the next caller,
 * and passing null brings back the same headless instance as before.
 */
#include "platform/uikit/UIAlertPresenters.h"

#include "platform/uikit/HeadlessAlertPresenter.h"
#include "rt2/base/MainThread.h"

namespace vorel {

static UIAlertPresenter* s_defaultPresenter = nullptr;

UIAlertPresenter& UIAlertPresenters::defaultPresenter()
{
    VOREL_ASSERT_MAIN_THREAD();
    static HeadlessAlertPresenter headless;
    return s_defaultPresenter ? *s_defaultPresenter : headless;
}

void UIAlertPresenters::setDefault(UIAlertPresenter* presenter)
{
    VOREL_ASSERT_MAIN_THREAD();
    s_defaultPresenter = presenter;
}

} // namespace vorel
