// UINavigationItem and UIBarButtonItem: what a controller shows in a
// navigation bar: a title (or a title view in its place) and the items at
// either side. Views are borrowed: the controller that sets them keeps them.
// REQUIRES: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class UIView;

struct UIBarButtonItem {
    // A custom view (a button, a container); null: the title.
    UIView* customView { nullptr };
    std::string title;
    std::function<void()> action;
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
