// UINavigationItem and UIBarButtonItem: what a controller shows in a
// navigation bar: a title (or a title view in its place) and the items at
// either side. Views are borrowed: the controller that sets them keeps them,
// except the custom view an item was made to own, which goes with the item.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIColor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorel {

class UIView;

struct UIBarButtonItem {
    // An item owning `view` as its custom view.
    static std::shared_ptr<UIBarButtonItem> withOwnedCustomView(std::shared_ptr<UIView> view)
    {
        auto item = std::make_shared<UIBarButtonItem>();
        item->customView = view.get();
        item->ownedCustomView = std::move(view);
        return item;
    }

    // A custom view (a button, a container); null: the title.
    UIView* customView { nullptr };
    std::string title;
    std::function<void()> action;
    // Keeps customView alive while the item lives; null when it is borrowed.
    std::shared_ptr<UIView> ownedCustomView;
};

// The look every bar button item of the application takes unless set
// otherwise (the appearance proxy): the colour of a title item's text per
// control state. A bar shows it the next time it lays its item out.
struct UIBarButtonItemAppearance {
    static UIColor titleColorForState(uint32_t state);
    static void setTitleColorForState(UIColor color, uint32_t state);
    // Back to the system's look (tests).
    static void reset();
};

class UINavigationItem {
public:
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    UIView* titleView() const { return m_titleView; }
    void setTitleView(UIView* view) { m_titleView = view; }
    const std::shared_ptr<UIBarButtonItem>& leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { m_left = std::move(item); }
    const std::shared_ptr<UIBarButtonItem>& rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { m_right = std::move(item); }
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) { m_hidesBackButton = hides; }

private:
    std::string m_title;
    UIView* m_titleView { nullptr };
    std::shared_ptr<UIBarButtonItem> m_left;
    std::shared_ptr<UIBarButtonItem> m_right;
    bool m_hidesBackButton { false };
};

} // namespace vorel
