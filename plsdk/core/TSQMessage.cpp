// The box and its label belong to the fade's completion, which removes and
// frees them; a super view destroyed first leaves the box detached until then.
//
// A toast's text was laid out whole: a server's refusal of ten megabytes held
// the game for half a minute and grew it by gigabytes. It is cut to
// maxToastCharacters first (PLDisplayText); pinned by
// TSQMessageTest.ALongTextIsCutBeforeItIsLaidOut.
#include "plsdk/core/TSQMessage.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLDisplayText.h"
#include "plsdk/core/TSQWindowManager.h"
#include "rt2/base/MainThread.h"

#include <memory>

namespace vorel {

namespace {

struct Toast {
    UIView box;
    UILabel label;
};

} // namespace

float TSQMessage::getWidthWithTextHeightFont(const std::optional<std::string>& text, float height, float fontSize)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string measured = text && !text->empty() ? *text : "无";
    const UIFont font = UIFont::systemFontOfSize(fontSize > 0 ? fontSize : 13);
    return boundingRectWithSize(measured, { 0, height }, font).width;
}

void TSQMessage::showMessageWithSuperView(const std::optional<std::string>& text, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    showMessageWithSuperView(text, view, RunLoop::main());
}

void TSQMessage::showMessageWithSuperView(const std::optional<std::string>& text, UIView& view, RunLoop& loop)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!text)
        return;
    const std::optional<std::string> shown = textForDisplay(*text, maxToastCharacters);
    const float W = view.frame().width;
    const float H = view.frame().height;
    auto toast = std::make_shared<Toast>();
    UIView& box = toast->box;
    box.setIdentifier("TSQMessage");
    box.setBackgroundColor({ 0, 0, 0, 1 });
    CALayerStyle style;
    style.cornerRadius = 5;
    style.masksToBounds = true;
    box.setLayer(style);
    // Touches pass through to the views below.
    box.setUserInteractionEnabled(false);
    view.addSubview(&box);

    UILabel& label = toast->label;
    const UIFont font = UIFont::boldSystemFontOfSize(16);
    label.setFont(font);
    label.setTextColor({ 1, 1, 1, 1 });
    label.setTextAlignment(NSTextAlignment::Center);
    label.setText(*shown);
    const float oneLine = getWidthWithTextHeightFont(shown, font.lineHeight(), 16);
    if (oneLine > W - 40) {
        label.setNumberOfLines(0);
        const CGSize fits = label.sizeThatFits({ W - 40, 0 });
        label.setFrame({ 10, 10, W - 40, fits.height });
    } else {
        label.setFrame({ 10, 10, oneLine, 0 });
        label.sizeToFit();
    }
    box.addSubview(&label);
    const float w = label.frame().width;
    const float h = label.frame().height;
    box.setFrame({ (W - w - 20) / 2, 2 * (H - h - 20) / 3, w + 20, h + 20 });

    UIViewAnimation::animate(loop, box, fadeDuration, fadeDelay, { .alpha = 0.0f }, [toast](bool) {
        toast->label.removeFromSuperview();
        toast->box.removeFromSuperview();
    });
}

void TSQMessage::showMessage(const std::optional<std::string>& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UIWindow* window = TSQWindowManager::topWindow())
        showMessageWithSuperView(text, *window);
}

} // namespace vorel
