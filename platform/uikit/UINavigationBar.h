// UINavigationBar: the bar at the top of a navigation controller: the top
// item's title (or its title view) centred, its left and right bar items at
// the sides (a title item as a button coloured as UIBarButtonItemAppearance
// says), over the bar's tint, with a shadow line along its bottom. The
// lowest 44 points are the bar proper; the rest above is the status bar's.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

namespace vorel {

class UINavigationItem;
struct UIBarButtonItem;

class UINavigationBar : public UIView {
public:
    static constexpr float barHeight = 44;

    explicit UINavigationBar(CGRect frame = {});
    ~UINavigationBar() override;

    // Shows `item` (null: nothing); the item's views are borrowed.
    void setItem(UINavigationItem* item);
    UINavigationItem* item() const { return m_item; }
    // Lays the item's views out again (after the item changed).
    void reloadItem();

    UIColor barTintColor() const { return backgroundColor(); }
    void setBarTintColor(UIColor color) { setBackgroundColor(color); }
    UIColor titleColor() const { return m_titleLabel.textColor(); }
    void setTitleColor(UIColor color) { m_titleLabel.setTextColor(color); }
    // Null: no line.
    void setShadowColor(const UIColor* color);
    const UILabel& titleLabel() const { return m_titleLabel; }

    void layoutSubviews() override;
    void drawContent(cairo_t* cr, float scale) const override;
    bool hasContent() const override { return m_hasShadow && m_shadowColor.alpha > 0; }

private:
    // A button for the title item `item`; null when it has a view or no title.
    std::unique_ptr<UIButton> makeTitleButton(const UIBarButtonItem& item) const;

    UINavigationItem* m_item { nullptr };
    UILabel m_titleLabel;
    bool m_hasShadow { true };
    UIColor m_shadowColor { 0, 0, 0, 0.3f };
    // The item's views this bar added, to take out again.
    std::vector<UIView*> m_itemViews;
    // The buttons this bar made for the item's title items (no view of their own).
    std::vector<std::unique_ptr<UIButton>> m_titleButtons;
};

} // namespace vorel
