/*
 * Sends a valid URL to the web loader and falls back to the bundled image for any other text.
 */
#include "plsdk/core/UIImageViewExtension.h"

#include "platform/webkit/WebImage.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLSDKResources.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(
    UIImageView& view, const std::string& urlStr, const std::string& placeIcon)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto placeholder = placeIcon.empty() ? nullptr : PLSDKResources::sdkImageNamed(placeIcon);
    if (isURL(urlStr)) {
        WebImage::setImageWithURL(view, urlStr, std::move(placeholder));
        return;
    }
    // Tested again because setting the null placeholder would not leave the view's present picture
    // alone.
    if (!placeIcon.empty())
        view.setImage(std::move(placeholder));
}

} // namespace vorel
