// PLSuOrderVC ("游戏预约"): the games the player can book, with a button in
// the navigation bar to the player's own bookings (PLSuMyOrderVC). Any row
// sends the player to the game box's address.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "plsdk/core/PLRefreshViewController.h"

#include <memory>

namespace vorel {

// What both booking lists share: the cells, the placement and a row's tap.
class PLSuBookingListVC : public PLRefreshViewController {
public:
    void viewWillLayoutSubviews() override;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(dataSource().size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView&, NSIndexPath) override;
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;

protected:
    explicit PLSuBookingListVC(const char* path)
        : m_path(path)
    {
        // Laid out in whole-screen positions, under the bars.
        setEdgesForExtendedLayout(UIRectEdgeAll);
    }
    // The title, the cell nib, the row height and the first page.
    void setUpList(const char* title);

private:
    const char* m_path;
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
