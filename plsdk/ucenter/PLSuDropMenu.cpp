/*
 * Shows a title bar that opens a list of option buttons below itself. Opening asks the data source
 * for count, height and titles, builds the buttons, and puts the list into the root of the view
 * tree with a cover beneath it. A tap on an option goes through selectOptionAtIndex, which sets
 * the title, closes the list and then tells the delegate. showOptions and hideOptions keep m_open,
 * the arrow and the views in step.
 */
#include "plsdk/ucenter/PLSuDropMenu.h"

#include "rt2/base/MainThread.h"

#include <numbers>

namespace vorel {

PLSuDropMenu::PLSuDropMenu(CGRect frame)
    : UIView(frame)
    , m_titleButton(std::make_unique<UIButton>())
    , m_titleLabel(std::make_unique<UILabel>())
    , m_arrow(std::make_unique<UIImageView>())
    , m_list(std::make_unique<UIView>())
    , m_cover(std::make_unique<UIButton>())
{
    VOREL_ASSERT_MAIN_THREAD();
    m_titleButton->setIdentifier("dropMenu.title");
    m_titleButton->setTouchUpInside([this](UIButton&) {
        if (m_open)
            hideOptions();
        else
            showOptions();
    });
    // The list and the cover are not added here; they join the tree when the menu opens.
    addSubview(m_titleButton.get());
    addSubview(m_titleLabel.get());
    addSubview(m_arrow.get());
    m_list->setIdentifier("dropMenu.options");
    m_cover->setIdentifier("dropMenu.cover");
    m_cover->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    m_cover->setTouchUpInside([this](UIButton&) { hideOptions(); });
    setNeedsLayout();
}

// The cover and the list may hang in the root view, outside this one, so they have to be taken out
// explicitly.
PLSuDropMenu::~PLSuDropMenu()
{
    m_cover->removeFromSuperview();
    m_list->removeFromSuperview();
    m_arrow->removeFromSuperview();
    m_titleLabel->removeFromSuperview();
    m_titleButton->removeFromSuperview();
}

void PLSuDropMenu::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::layoutSubviews();
    const CGRect box = bounds();
    const float arrow = 15;
    m_titleButton->setFrame(box);
    // The label's own left inset is in its frame: it starts 15 in.
    m_titleLabel->setFrame({ 15, 0, std::max(0.f, box.width - 15 - arrow - 5), box.height });
    // In a box 100 by 40 the label is 65 wide from x = 15, and the arrow sits at x = 80, y = 12.5.
    m_arrow->setFrame({ box.width - arrow - 5, (box.height - arrow) / 2, arrow, arrow });
    if (m_open)
        placeOptions();
}

void PLSuDropMenu::didMoveToSuperview()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_open)
        hideOptions();
}

UIView& PLSuDropMenu::optionsHost()
{
    return *rootAncestor();
}

// Moves the list without changing its height, which showOptions has set. A menu at y = 50 and 40
// high puts the list at y = 90 in the root.
void PLSuDropMenu::placeOptions()
{
    UIView& host = optionsHost();
    const CGRect box = &host == this ? bounds() : visibleRectInRoot(bounds());
    m_list->setFrame({ box.x, box.y + box.height, box.width, m_list->frame().height });
}

void PLSuDropMenu::showOptions()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Clears the previous buttons first, so opening twice does not double them. Without a data
    // source the menu then stays closed.
    hideOptions();
    m_retired.clear();
    if (!m_dataSource)
        return;
    const int64_t count = std::max<int64_t>(0, m_dataSource->numberOfOptionsInDropMenu(*this));
    const float height = std::max(0.f, m_dataSource->heightForOptionInDropMenu(*this));
    const float width = bounds().width;
    for (int64_t i = 0; i < count; ++i) {
        auto option = std::make_unique<UIButton>(CGRect { 0, float(i) * height, width, height });
        option->setTitle(m_dataSource->titleForOptionAtIndex(*this, i));
        option->setTitleFont(m_optionFont);
        option->setTitleColor(m_optionTextColor);
        option->setBackgroundColor(m_optionBackgroundColor);
        option->setTag(i);
        option->setTouchUpInside([this, i](UIButton&) { selectOptionAtIndex(i); });
        m_list->addSubview(option.get());
        m_options.push_back(std::move(option));
        // Lines go between options, not after the last. Three options of height 30 start at 0, 30
        // and 60, with lines at 29.5 and 59.5, in a list 90 high.
        if (i + 1 < count) {
            auto line = std::make_unique<UIView>(CGRect { 0, float(i + 1) * height - 0.5f, width, 0.5f });
            line->setBackgroundColor(m_separatorColor);
            m_list->addSubview(line.get());
            m_separators.push_back(std::move(line));
        }
    }
    m_list->setFrame({ 0, 0, width, float(count) * height });
    UIView& host = optionsHost();
    if (&host != this) {
        m_cover->setFrame(host.bounds());
        host.addSubview(m_cover.get());
    }
    // Added after the cover so that the list lies above it and its options get the taps.
    host.addSubview(m_list.get());
    placeOptions();
    m_arrow->setTransform(CGAffineTransform::makeRotation(std::numbers::pi_v<float>));
    m_open = true;
}

void PLSuDropMenu::hideOptions()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A choice closes the menu from inside its option's action: the buttons
    // are kept until the next opening rather than freed under that action.
    m_retired.clear();
    for (auto& option : m_options) {
        option->removeFromSuperview();
        m_retired.push_back(std::move(option));
    }
    for (auto& line : m_separators)
        line->removeFromSuperview();
    m_options.clear();
    m_separators.clear();
    m_list->removeFromSuperview();
    m_cover->removeFromSuperview();
    m_arrow->setTransform(CGAffineTransform::identity());
    m_open = false;
}

// The index is checked against the data source's current count, which may have changed since
// opening. The delegate is told last, so it finds the new title set and the menu closed.
void PLSuDropMenu::selectOptionAtIndex(int64_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_dataSource || index < 0 || index >= m_dataSource->numberOfOptionsInDropMenu(*this))
        return;
    setTitle(m_dataSource->titleForOptionAtIndex(*this, index));
    hideOptions();
    if (m_delegate)
        m_delegate->dropMenuDidSelectOptionAtIndex(*this, index);
}

} // namespace vorel
