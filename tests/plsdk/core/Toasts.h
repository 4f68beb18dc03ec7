// The SDK's toasts, read back from the views they lie on. A toast stays on
// its super view until its fade ends on the SDK's clock, which tests move by
// hand: until then the toasts on a view record every one shown there, in the
// order shown, however the replies that raised them were timed.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <string>
#include <vector>

namespace vorel::test {

inline std::string toastText(const UIView& toast)
{
    if (toast.identifier() != "TSQMessage" || toast.subviews().empty())
        return {};
    const auto* label = dynamic_cast<const UILabel*>(toast.subviews().front());
    return label ? label->text() : std::string();
}

// The texts of the toasts lying on `view` itself, oldest first.
inline std::vector<std::string> toastsOn(const UIView& view)
{
    std::vector<std::string> texts;
    for (const UIView* child : view.subviews()) {
        if (std::string text = toastText(*child); !text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

// The newest toast's text on `view` itself; "" when there is none.
inline std::string lastToast(const UIView& view)
{
    const std::vector<std::string> texts = toastsOn(view);
    return texts.empty() ? std::string() : texts.back();
}

// The text of the first toast on `view` or anywhere below it; "" when none.
inline std::string toastOver(UIView& view)
{
    const UIView* toast = view.findViewByIdentifier("TSQMessage");
    return toast ? toastText(*toast) : std::string();
}

// Takes every toast on `view` and below it away.
inline void dropToasts(UIView& view)
{
    while (UIView* toast = view.findViewByIdentifier("TSQMessage"))
        toast->removeFromSuperview();
}

} // namespace vorel::test
