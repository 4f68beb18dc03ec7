// PLNoticeVC: the login notice, the scene "PLNoticeVC" of the SDK bundle's
// storyboard "PLUserShow": a read-only text, which scrolls when it is longer
// than its box, and a close button that hands the screen to
// noticeHiddenBlock (the login window then goes on).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLNoticeVC : public UIViewController, public UILayoutOwner {
public:
    static constexpr const char* storyboardName = "PLUserShow";

    void setNoticeHiddenBlock(std::function<void(PLNoticeVC&)> block) { m_noticeHiddenBlock = std::move(block); }
    // The text view; null until the view loads (or when the scene lacks it).
    UITextView* textView() const { return m_textView; }
    // What the text scrolls in; null until the view loads.
    UIScrollView* scrollView() const { return m_scrollView; }
    void setText(const std::string& text);
    void doClose();

    const UILayoutConnectionTable& layoutConnections() const override;

protected:
    void loadView() override;

private:
    std::unique_ptr<UILayout> m_layout;
    UITextView* m_textView { nullptr };
    UIScrollView* m_scrollView { nullptr };
    std::function<void(PLNoticeVC&)> m_noticeHiddenBlock;
};

} // namespace vorel
