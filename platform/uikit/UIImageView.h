// UIImageView: a view that shows an image. Only aspect fill is offered (the
// one content mode used): the image is scaled to cover the whole frame with
// its proportions kept, centred, and what overflows the frame is cut off.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

#include <memory>

namespace vorel {

class UIImageView final : public UIView {
public:
    UIImageView(CGRect frame, std::shared_ptr<const UIImage> image)
        : UIView(frame)
        , m_image(std::move(image))
    {
    }

    // Null: the view shows nothing.
    const UIImage* image() const { return m_image.get(); }

private:
    std::shared_ptr<const UIImage> m_image;
};

} // namespace vorel
