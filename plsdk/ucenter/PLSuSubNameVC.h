// PLSuSubNameVC ("小号管理"): the sub-accounts of the signed-in account for
// this game, from the scene "PLSuSubNameVC" of the user centre's storyboard.
// The player adds one or renames one through an alert with a name of 1 to 8
// UTF-16 units, unfolds a row to see its role, level and server, and may log
// out from here (the opener's `logoutBlock`). The list loads on opening and
// again after every add or rename the server accepts; a reload forgets which
// rows were unfolded.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLSuSubNameModel.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

class PLProgressDP;
class UIAlertController;

class PLSuSubNameVC : public UIViewController,
                      public UILayoutOwner,
                      public UITableViewDataSource,
                      public UITableViewDelegate {
public:
    static constexpr const char* sceneIdentifier = "PLSuSubNameVC";
    static constexpr const char* listPath = "Sdkhome/myxiaohao";
    static constexpr const char* addPath = "login/addxiaohao";
    static constexpr const char* renamePath = "Sdkhome/editxiaohao";
    static constexpr size_t maximumNameLength = 8;

    PLSuSubNameVC();
    ~PLSuSubNameVC() override;

    const std::string& iconUrl() const { return m_iconUrl; }
    void setIconUrl(std::string url) { m_iconUrl = std::move(url); }
    const std::function<void()>& logoutBlock() const { return m_logoutBlock; }
    void setLogoutBlock(std::function<void()> block) { m_logoutBlock = std::move(block); }
    const std::vector<PLSuSubNameModel>& dataSource() const { return m_dataSource; }

    UIImageView* iconView() const { return m_iconView; }
    UILabel* nameL() const { return m_nameL; }
    UITableView* tableView() const { return m_tableView; }
    // Shown while an add is under way; null before the first.
    PLProgressDP* progress() const { return m_progress.get(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void loadData();
    void addSubName();
    void doLogout();
    // Whether `name` may name a sub-account: 1 to 8 UTF-16 units.
    static bool isValidName(const std::string& name);

    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(m_dataSource.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    float heightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    // An alert titled `title` asking for a name; `confirmed` gets a valid one.
    void askForName(const std::string& title, std::function<void(const std::string&)> confirmed);
    void addSubNameWithName(const std::string& name);
    void editSubName(const std::string& subAccount, const std::string& nickname);
    void toast(const std::optional<std::string>& text);
    void showProgress();
    void hideProgress();

    std::string m_iconUrl;
    std::function<void()> m_logoutBlock;
    std::vector<PLSuSubNameModel> m_dataSource;
    std::unique_ptr<UILayout> m_scene;
    UIImageView* m_iconView { nullptr };
    UILabel* m_nameL { nullptr };
    UITableView* m_tableView { nullptr };
    std::unique_ptr<PLProgressDP> m_progress;
    WeakPtrFactory<PLSuSubNameVC> m_weakFactory { *this };
};

} // namespace vorel
