// UIAlertPresenters: the presenter that shows the process's alerts: the
// headless one (HeadlessAlertPresenter) until the host names its own.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIAlertPresenter.h"

namespace vorel {

class UIAlertPresenters {
public:
    // The headless presenter, made on first use: the process's default until
    // setDefault() names another.
    static UIAlertPresenter& defaultPresenter();
    // `presenter` (borrowed, null: the headless one) becomes the default.
    static void setDefault(UIAlertPresenter* presenter);
};

} // namespace vorel
