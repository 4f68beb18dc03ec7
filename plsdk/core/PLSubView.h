// PLSubView: the sub-account choice that ends every login ("PLSubView.json"
// in the SDK bundle). loadData() asks the server for the account's
// sub-accounts and lists them (rows from "PLSubViewCell.json", 55 points
// high); choosing one reports it ("Index/adddllog") and, once the server
// accepts it, hands the record to the login window; further taps on rows are
// ignored until the list loads again. A refusal shows an alert
// with the server's reason whose "确定" takes the player back to the login
// pages; the add button asks for a new sub-account's name (1 to 8 characters).
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class PLProgressDP;
class UIAlertPresenter;

// One sub-account, from a reply row.
struct PLSubViewModel {
    std::string nickname;
    std::string username; // the sub-account's own account name
    std::string sign;
    std::string login_time;
    std::string lasttime; // true: the sub-account used last

    // The row's fields by their text; a row that is no dictionary gives nullopt.
    static std::optional<PLSubViewModel> fromRow(const JsonValue& row);
    bool isLast() const;
};

// A row: the nickname and the mark of the sub-account used last.
class PLSubViewCell : public UITableViewCell {
public:
    static constexpr const char* reuseId = "PLSubViewCell";

    const UILayoutConnectionTable& layoutConnections() const override;
    void setModel(const PLSubViewModel& model);

    UILabel* nameL() const { return m_nameL; }
    UILabel* lastL() const { return m_lastL; }

private:
    UILabel* m_nameL { nullptr };
    UILabel* m_lastL { nullptr };
};

class PLSubView : public UIView, public UITableViewDataSource, public UITableViewDelegate, public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    static constexpr float rowHeight = 55;
    static constexpr size_t maximumNameLength = 8;

    static std::shared_ptr<PLSubView> viewFromXib(std::string& error);
    ~PLSubView() override;

    UITableView* tableView() const { return m_tableView; }
    UILabel* nameL() const { return m_nameL; }
    UIImageView* iconView() const { return m_iconView; }
    const std::vector<PLSubViewModel>& dataSource() const { return m_dataSource; }
    // Where the alerts show; null: the default presenter.
    void setAlertPresenter(UIAlertPresenter* presenter) { m_presenter = presenter; }
    void setLoginBlock(std::function<void(const PLSubViewModel&)> block) { m_loginBlock = std::move(block); }

    // Shows the account and asks for its sub-accounts.
    void loadData();
    void checkLoginDataWithModel(const PLSubViewModel& model);
    // The add button: asks for the new sub-account's name.
    void addSub();
    void addSubNameWithName(const std::string& name);
    // Back to the login pages: the list emptied, the view off the card.
    void doLogout();

    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(m_dataSource.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override;
    float heightForRowAtIndexPath(UITableView&, NSIndexPath) override { return rowHeight; }
    void didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override;

private:
    void toast(const std::string& text);
    void showProgress();
    void hideProgress();
    // The sub-accounts of the reply's "data"; none when it holds no array.
    static std::vector<PLSubViewModel> rowsOf(const JsonValue& reply);
    UIAlertPresenter& presenter();

    UITableView* m_tableView { nullptr };
    UILabel* m_nameL { nullptr };
    UIImageView* m_iconView { nullptr };
    std::vector<PLSubViewModel> m_dataSource;
    // A choice is out or taken: other rows wait for the list's next load
    // (a failed request lets the player choose again).
    bool m_choiceMade { false };
    UIAlertPresenter* m_presenter { nullptr };
    std::function<void(const PLSubViewModel&)> m_loginBlock;
    std::unique_ptr<PLProgressDP> m_progress;
};

} // namespace vorel
