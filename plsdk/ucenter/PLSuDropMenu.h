// PLSuDropMenu: a drop-down menu: a title with an arrow that turns when the
// options open below it; each option has its data source's height and title
// and is separated from the next by a line. Choosing an option closes the
// menu, shows its title and tells the delegate its index.
//
// The open options stand over everything else of the menu's tree (its
// window): the lists and rows beside the menu's bar come after it and would
// cover them. Under them a clear cover over the whole tree takes a tap
// outside the options and closes them, so nothing beneath gets it.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class PLSuDropMenu;

// Borrowed by the menu: it must outlive its time as data source and delegate.
class PLSuDropMenuDataSource {
public:
    virtual ~PLSuDropMenuDataSource() = default;
    virtual int64_t numberOfOptionsInDropMenu(PLSuDropMenu&) = 0;
    virtual float heightForOptionInDropMenu(PLSuDropMenu&) = 0;
    virtual std::string titleForOptionAtIndex(PLSuDropMenu&, int64_t index) = 0;
};

class PLSuDropMenuDelegate {
public:
    virtual ~PLSuDropMenuDelegate() = default;
    virtual void dropMenuDidSelectOptionAtIndex(PLSuDropMenu&, int64_t index) = 0;
};

class PLSuDropMenu : public UIView {
public:
    explicit PLSuDropMenu(CGRect frame = {});
    ~PLSuDropMenu() override;

    void setDataSource(PLSuDropMenuDataSource* dataSource) { m_dataSource = dataSource; }
    void setDelegate(PLSuDropMenuDelegate* delegate) { m_delegate = delegate; }

    UILabel& titleLabel() { return *m_titleLabel; }
    std::string title() const { return m_titleLabel->text(); }
    void setTitle(std::string_view title) { m_titleLabel->setText(title); }
    UIImageView& arrowView() { return *m_arrow; }
    UIFont optionFont() const { return m_optionFont; }
    void setOptionFont(UIFont font) { m_optionFont = font; }
    UIColor optionTextColor() const { return m_optionTextColor; }
    void setOptionTextColor(UIColor color) { m_optionTextColor = color; }
    UIColor optionBackgroundColor() const { return m_optionBackgroundColor; }
    void setOptionBackgroundColor(UIColor color) { m_optionBackgroundColor = color; }
    UIColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(UIColor color) { m_separatorColor = color; }
    CGSize optionIconSize() const { return m_optionIconSize; }
    void setOptionIconSize(CGSize size) { m_optionIconSize = size; }

    bool isOpen() const { return m_open; }
    // Opens the options below the title (asking the data source again) or closes them.
    void showOptions();
    void hideOptions();
    // The option buttons while open, in order.
    const std::vector<std::unique_ptr<UIButton>>& optionButtons() const { return m_options; }
    // Chooses option `index` as a tap on it does; out of range: nothing.
    void selectOptionAtIndex(int64_t index);

    void layoutSubviews() override;
    // Leaving its tree closes the options, which stand in that tree's root.
    void didMoveToSuperview() override;

private:
    // The options' place: the root of the menu's tree, or the menu itself
    // when it is the root.
    UIView& optionsHost();
    // The options' frame in their host: below the menu, its width.
    void placeOptions();

    PLSuDropMenuDataSource* m_dataSource { nullptr };
    PLSuDropMenuDelegate* m_delegate { nullptr };
    std::unique_ptr<UIButton> m_titleButton;
    std::unique_ptr<UILabel> m_titleLabel;
    std::unique_ptr<UIImageView> m_arrow;
    std::unique_ptr<UIView> m_list;
    std::unique_ptr<UIButton> m_cover;
    std::vector<std::unique_ptr<UIButton>> m_options;
    std::vector<std::unique_ptr<UIView>> m_separators;
    std::vector<std::unique_ptr<UIButton>> m_retired;
    UIFont m_optionFont { UIFont::systemFontOfSize(12) };
    UIColor m_optionTextColor { 0.33f, 0.33f, 0.33f, 1 };
    UIColor m_optionBackgroundColor { 1, 1, 1, 1 };
    UIColor m_separatorColor { 240 / 255.f, 240 / 255.f, 240 / 255.f, 1 };
    CGSize m_optionIconSize { 1, 1 };
    bool m_open { false };
};

} // namespace vorel
