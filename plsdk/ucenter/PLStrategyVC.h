// PLStrategyVC: the game's strategy articles, the first page of the strategy
// tab, a page at a time; a tap opens the article's page. A game without
// articles shows a picture with "此游戏暂无攻略，敬请期待哦~" instead.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/ucenter/PLPagedListVC.h"

namespace vorel {

class PLStrategyVC : public PLPagedListVC {
public:
    static constexpr const char* listPath = "Sdkdetail/gonglue";
    static constexpr const char* emptyText = "此游戏暂无攻略，敬请期待哦~";
    static constexpr float rowHeight = 243;

    PLStrategyVC();
    ~PLStrategyVC() override;

    void viewDidLoad() override;
};

} // namespace vorel
