/*
 * Hands out the presenter last set, or a headless one, built on the first lookup, while the
 * borrowed pointer is null.
 */
#include "platform/uikit/UIAlertPresenter.h"

#include "platform/uikit/HeadlessAlertPresenter.h"

namespace vorel {

static UIAlertPresenter* s_defaultPresenter = nullptr;

UIAlertPresenter& UIAlertPresenter::defaultPresenter()
{
    static HeadlessAlertPresenter headless;
    return s_defaultPresenter ? *s_defaultPresenter : headless;
}

void UIAlertPresenter::setDefault(UIAlertPresenter* presenter)
{
    s_defaultPresenter = presenter;
}

} // namespace vorel
