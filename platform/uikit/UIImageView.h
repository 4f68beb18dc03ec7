// UIImageView: a view that shows an image, placed by its content mode:
// stretched to the frame, scaled to fit or to fill it with its proportions
// kept (centred; what overflows is cut off at the frame), or centred at its
// own size.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

#include <memory>

namespace vorel {

enum class UIViewContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class UIImageView : public UIView {
public:
    explicit UIImageView(CGRect frame = {}, std::shared_ptr<const UIImage> image = nullptr,
        UIViewContentMode mode = UIViewContentMode::ScaleToFill)
        : UIView(frame)
        , m_image(std::move(image))
        , m_contentMode(mode)
    {
        // As on the phone: an image's touches belong to the view under it.
        setUserInteractionEnabled(false);
    }

    // Null: the view shows nothing.
    const UIImage* image() const { return m_image.get(); }
    const std::shared_ptr<const UIImage>& sharedImage() const { return m_image; }
    void setImage(std::shared_ptr<const UIImage> image);
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode mode);

    // Where the image lands in the bounds for the content mode.
    CGRect imageRect() const;
    void drawContent(cairo_t* cr, float scale) const override;
    bool hasContent() const override;

private:
    std::shared_ptr<const UIImage> m_image;
    UIViewContentMode m_contentMode;
};

} // namespace vorel
