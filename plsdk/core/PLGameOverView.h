// PLGameOverView: the anti-addiction stop screen. It covers the window it is
// put on with a dim layer and a white box, in its middle, saying that the
// day's play time is used up; it has no button, takes every touch over the
// game and is never removed.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace vorel {

class PLGameOverView : public UIView {
public:
    static constexpr const char* titleText = "防沉迷提示";
    static constexpr const char* messageText
        = "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";

    // The size of the main screen, until it goes on a window
    // (TSQWindowManager::addCover).
    PLGameOverView();

    const UIView& box() const { return m_box; }
    const UILabel& titleLabel() const { return m_title; }
    const UILabel& messageLabel() const { return m_message; }

private:
    UIView m_box;
    UILabel m_title;
    UILabel m_message;
};

} // namespace vorel
