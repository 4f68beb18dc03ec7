// PLSuOrderVC ("游戏预约"): the games the player can book, with a button in
// the navigation bar to the player's own bookings (PLSuMyOrderVC). Any row
// sends the player to the game box's address.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "plsdk/ucenter/PLPagedListVC.h"

#include <memory>

namespace vorel {

// What both booking lists share: the keys, the cells, the placement and a row's tap.
class PLSuBookingListVC : public PLPagedListVC {
public:
    // Whatever the row: the game box holds the games.
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath) override;

protected:
    explicit PLSuBookingListVC(const char* path);
    // The title, then the list.
    void setUpList(const char* title);
};

class PLSuOrderVC : public PLSuBookingListVC {
public:
    static constexpr const char* path = "Sdkhome/bookinglist";

    PLSuOrderVC();
    ~PLSuOrderVC() override;

    void viewDidLoad() override;
    // Made on first use.
    UIButton& navBtn();
    void goToMyOrderVc();

private:
    std::unique_ptr<UIButton> m_navBtn;
    std::unique_ptr<UIView> m_navBtnHolder;
};

} // namespace vorel
