// PLSuMyOrderVC ("我的预约"): the games the player has booked.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/ucenter/PLSuOrderVC.h"

namespace vorel {

class PLSuMyOrderVC : public PLSuBookingListVC {
public:
    static constexpr const char* path = "Sdkhome/mybookinglist";

    PLSuMyOrderVC()
        : PLSuBookingListVC(path)
    {
    }
    void viewDidLoad() override
    {
        PLSuBookingListVC::viewDidLoad();
        setUpList("我的预约");
    }
};

} // namespace vorel
