// The bars are rebuilt on each load and appearance; a screen that hid its
// back button through popAction is leaving.
#include "plsdk/core/PLBaseVC.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextInputView.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "rt2/base/MainThread.h"

namespace vorel {

PLBaseVC::PLBaseVC() = default;

// Takes the item off the bar before the members that own its views are destroyed.
PLBaseVC::~PLBaseVC()
{
    // The bar borrows the views made here: it must not hold them past this screen.
    if (UINavigationController* navigation = navigationController()) {
        // After a push or pop the bar may already show another screen's item, so it is cleared
        // just when it still shows this one.
        if (navigation->navigationBar().item() == &navigationItem())
            navigation->navigationBar().setItem(nullptr);
    }
}

void PLBaseVC::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    createLeftItem();
}

// Makes a fresh label on each appearance and fills it from title(), so a title set earlier, when
// there was no label, is picked up here. The label goes on the navigation item in setTitle.
void PLBaseVC::viewWillAppear(bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_titleLabel = std::make_unique<UILabel>(CGRect { 0, 0, 95, 30 });
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(20));
    m_titleLabel->setTextColor({ 0, 0, 0, 1 });
    m_titleLabel->setText(title());
}

// Before the first appearance there is no label and the text is just kept by the base class.
// Afterwards the label becomes the item's title view, replacing one set by
// SetBarTitleViewWithTitleImage.
void PLBaseVC::setTitle(std::string text)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIViewController::setTitle(text);
    if (!m_titleLabel)
        return;
    m_titleLabel->setText(text);
    navigationItem().setTitleView(m_titleLabel.get());
    if (UINavigationController* navigation = navigationController())
        navigation->navigationBar().reloadItem();
}

// The bar item holds plain pointers to these views, so the members must keep them alive for as
// long as the item is in use.
void PLBaseVC::createLeftItem()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_leftContainer = std::make_unique<UIView>(CGRect { 15, 0, 70, 30 });
    m_backButton = std::make_unique<UIButton>(CGRect { 0, 2, 30, 25 });
    m_backButton->setIdentifier("PLBaseVC.back");
    m_backButton->setImageForState(UIImage::imageNamed("PL_nav_back", getBundlePath()), UIControlStateNormal);
    // popAction is virtual, so a tap runs a subclass's own way of leaving. The button belongs to
    // this screen, which is why capturing `this` is enough.
    m_backButton->setTouchUpInside([this](UIButton&) { popAction(); });
    m_leftContainer->addSubview(m_backButton.get());
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView = m_leftContainer.get();
    navigationItem().setLeftBarButtonItem(std::move(item));
    if (UINavigationController* navigation = navigationController())
        navigation->navigationBar().reloadItem();
}

// Swaps the left item for one with an empty view. The back button itself stays alive, and
// createLeftItem puts a new one on the bar.
void PLBaseVC::hiddenLeftBtn()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_emptyLeft = std::make_unique<UIView>();
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView = m_emptyLeft.get();
    navigationItem().setLeftBarButtonItem(std::move(item));
    if (UINavigationController* navigation = navigationController())
        navigation->navigationBar().reloadItem();
}

void PLBaseVC::popAction()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The button goes first, so a second tap during the leaving animation finds nothing to press
    // and cannot pop another screen.
    hiddenLeftBtn();
    UINavigationController* navigation = navigationController();
    if (!navigation)
        return;
    // The tag finds the title view made by SetBarTitleViewWithTitleImage. The comparison with the
    // bar keeps the bar itself from being removed should the search return it.
    if (UIView* titleView = navigation->navigationBar().viewWithTag(barTitleViewTag);
        titleView && titleView != &navigation->navigationBar())
        titleView->removeFromSuperview();
    // A lone screen has nothing beneath it to pop to, so the whole container is dismissed; with
    // two or more, just the top one goes.
    if (navigation->viewControllers().size() == 1)
        navigation->dismissViewController(true);
    else
        navigation->popViewController(true);
}

void PLBaseVC::hiddenNavBar(bool hidden)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UINavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(hidden, true);
}

void PLBaseVC::SetBarTitleViewWithTitleImage(const std::string& text, std::shared_ptr<const UIImage> image)
{
    VOREL_ASSERT_MAIN_THREAD();
    UINavigationController* navigation = navigationController();
    const CGRect bar = navigation ? navigation->navigationBar().frame() : CGRect {};
    // Centres a 120 × 30 view on the bar: a bar of 320 × 44 gives x = 160 - 60 = 100 and y = 22 -
    // 15 = 7. Without a navigation controller the bar counts as empty, and the origin is (-60,
    // -15).
    m_barTitleView = std::make_unique<UIView>(CGRect { bar.width / 2 - 60, bar.height / 2 - 15, 120, 30 });
    m_barTitleView->setTag(barTitleViewTag);
    m_barTitleLabel = std::make_unique<UILabel>(CGRect { 25, 0, 95, 30 });
    m_barTitleLabel->setText(text);
    m_barTitleLabel->setFont(UIFont::boldSystemFontOfSize(20));
    m_barTitleLabel->setTextColor({ 0, 0, 0, 1 });
    m_barTitleLabel->setTextAlignment(NSTextAlignment::Center);
    m_barTitleImage = std::make_unique<UIImageView>(CGRect { 0, 5, 20, 20 }, std::move(image));
    m_barTitleView->addSubview(m_barTitleLabel.get());
    m_barTitleView->addSubview(m_barTitleImage.get());
    navigationItem().setTitleView(m_barTitleView.get());
    if (navigation)
        navigation->navigationBar().reloadItem();
}

bool PLBaseVC::textFieldShouldChangeCharactersInRangeReplacementString(UITextField& field, std::string_view replacement)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Just a lone line break counts as Return: it ends editing and is kept out of the text. Longer
    // text that contains a line break is accepted.
    if (replacement == "\n") {
        field.resignFirstResponder();
        return false;
    }
    return true;
}

void PLBaseVC::touchesBegan()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The first responder may belong to another screen, so editing ends just when the field lies
    // in this screen's view. isViewLoaded is asked first, so that a touch never causes the view to
    // load.
    UITextInputView* editing = UITextInputView::firstResponder();
    if (editing && isViewLoaded() && editing->isDescendantOfView(viewIfLoaded()))
        editing->resignFirstResponder();
}

} // namespace vorel
