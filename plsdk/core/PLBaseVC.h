// PLBaseVC: the base screen of the login screens, the pay centre and the web
// pay page: a back button at the left of the bar that leaves the screen
// (popping it, or dismissing the whole container when it is the only
// screen), a bold black title label, a title view with an image, and the
// text-field habits the screens share (Return ends editing, a touch on the
// screen ends editing).
// REQUIRES: main thread only, with the SDK started (PLSdkContext): the back
// button's image comes from its bundle.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>
#include <string_view>

namespace vorel {

class PLBaseVC : public UIViewController {
public:
    static constexpr int64_t barTitleViewTag = 10001;

    PLBaseVC();
    ~PLBaseVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setTitle(std::string title) override;

    void createLeftItem();
    void hiddenLeftBtn();
    virtual void popAction();
    void hiddenNavBar(bool hidden);
    void SetBarTitleViewWithTitleImage(const std::string& title, std::shared_ptr<const UIImage> image);

    // Text-field and touch habits.
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField& field, std::string_view replacement);
    bool textFieldShouldBeginEditing(UITextField&) { return true; }
    // A touch on the screen ends editing.
    void touchesBegan();

    UILabel* titlelable() const { return m_titleLabel.get(); }
    UIButton* backButton() const { return m_backButton.get(); }

private:
    std::unique_ptr<UILabel> m_titleLabel;
    std::unique_ptr<UIView> m_leftContainer;
    std::unique_ptr<UIButton> m_backButton;
    std::unique_ptr<UIView> m_emptyLeft;
    std::unique_ptr<UIView> m_barTitleView;
    std::unique_ptr<UILabel> m_barTitleLabel;
    std::unique_ptr<UIImageView> m_barTitleImage;
};

} // namespace vorel
