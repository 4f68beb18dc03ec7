// PLActivityVC: the welfare tab's second page, the game's activities a page
// at a time; a row opens its activity page. With no activity a picture and
// a line saying so stand in the middle of the list.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/ucenter/PLPagedListVC.h"

namespace vorel {

class PLActivityVC : public PLPagedListVC {
public:
    static constexpr const char* listPath = "Sdkdetail/gameActivity";
    static constexpr const char* emptyText = "此游戏暂无活动，敬请期待哦~";

    PLActivityVC();
    ~PLActivityVC() override;

    void viewDidLoad() override;
};

} // namespace vorel
