// With w, h the image's size and W, H the title's, each style's insets move
// the image and the title from their side-by-side places to the arrangement.
#include "plsdk/core/UIButtonExtension.h"

#include "plsdk/core/PLSDKResources.h"
#include "rt2/base/MainThread.h"

namespace vorel {

// The insets are worked out from the image and title of the moment and do not follow them, so call
// this again after either changes. Without an image w and h are 0.
void UIButtonExtension::layoutButtonWithEdgeInsetsStyleImageTitleSpace(UIButton& button, int style, float space)
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIImage* image = button.imageForState(button.state());
    const float w = image ? float(image->width()) : 0;
    const float h = image ? float(image->height()) : 0;
    const CGSize title = button.titleLabelSize();
    const float W = title.width;
    const float H = title.height;
    const float s = space / 2;
    UIEdgeInsets imageInsets;
    UIEdgeInsets titleInsets;
    switch (style) {
    case 0:
        // Insets run top, left, bottom, right. With a 20 × 20 image, a 40 × 10 title and a space
        // of 10, s is 5: the image gets { -15, 0, 0, -40 } and the title { 0, -20, -25, 0 }.
        imageInsets = { -H - s, 0, 0, -W };
        titleInsets = { 0, -w, -h - s, 0 };
        break;
    case 1:
        // Equal and opposite insets shift without resizing: for a space of 10 the image goes 5
        // left and the title 5 right.
        imageInsets = { 0, -s, 0, s };
        titleInsets = { 0, s, 0, -s };
        break;
    case 2:
        imageInsets = { 0, 0, -H - s, -W };
        titleInsets = { -h - s, -w, 0, 0 };
        break;
    case 3:
        // The two change places: with the sizes above the image goes 45 right, past the title, and
        // the title 25 left.
        imageInsets = { 0, W + s, 0, -W - s };
        titleInsets = { 0, -w - s, 0, w + s };
        break;
    default:
        break;
    }
    button.setImageEdgeInsets(imageInsets);
    button.setTitleEdgeInsets(titleInsets);
}

void UIButtonExtension::setBackgroundColorForState(UIButton& button, UIColor color, uint32_t state)
{
    VOREL_ASSERT_MAIN_THREAD();
    button.setBackgroundImageForState(UIImage::imageWithColor(color), state);
}

std::shared_ptr<UIBarButtonItem> UIButtonExtension::itemWithTargetActionImageHighImageSize(
    std::function<void()> action, const std::string& image, const std::string& highImage, CGSize size)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto normal = PLSDKResources::sdkImageNamed(image);
    // Must come before normal is moved from below. The image's size is used only when both sides
    // are zero; a size of 0 × 30 is taken as given.
    const CGSize side = size.width == 0 && size.height == 0 && normal ? normal->size() : size;
    auto button = std::make_shared<UIButton>(CGRect { 0, 0, side.width, side.height });
    button->setBackgroundImageForState(std::move(normal), UIControlStateNormal);
    button->setBackgroundImageForState(PLSDKResources::sdkImageNamed(highImage), UIControlStateHighlighted);
    // An empty action is allowed; a tap then does nothing.
    button->setTouchUpInside([action = std::move(action)](UIButton&) {
        if (action)
            action();
    });
    return UIBarButtonItem::withOwnedCustomView(std::move(button));
}

} // namespace vorel
