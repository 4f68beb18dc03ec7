// UIViewController: a controller of one view. The view is borrowed: whoever
// made it keeps it (the view tree owns no views either).
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class UIView;

class UIViewController {
public:
    UIViewController() = default;
    virtual ~UIViewController() = default;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // The controller's view; null until one is set.
    UIView* view() const { return m_view; }
    void setView(UIView* view) { m_view = view; }

private:
    UIView* m_view { nullptr };
};

} // namespace vorel
