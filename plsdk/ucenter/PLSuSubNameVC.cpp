// Replies hold the screen's liveness token weakly: a reply to a screen that
// went does nothing.
#include "plsdk/ucenter/PLSuSubNameVC.h"

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UITableViewNib.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLProgressDP.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/ViewFromXib.h"
#include "plsdk/ucenter/PLSuSuNameCell.h"
#include "plsdk/ucenter/PLUcenterNibs.h"
#include "rt2/base/Unicode.h"

namespace vorel {

using Parameters = PLAccountApi::Parameters;

// The title is set here rather than on load, so a navigation bar can show it before the view
// exists.
PLSuSubNameVC::PLSuSubNameVC()
{
    setTitle("小号管理");
}

// The table and the progress view hold plain pointers into this screen or its view, so they are
// detached before the members go. Both may be null: the table when the scene failed to load, the
// progress view when no add was made.
PLSuSubNameVC::~PLSuSubNameVC()
{
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_progress)
        m_progress->removeFromSuperview();
}

// Length is counted in UTF-16 units, not bytes or characters. A common Chinese character is 3
// bytes in UTF-8 but 1 unit, so eight of them pass; an emoji outside the basic plane is 2 units,
// so four fill the limit and a fifth makes 10 and is refused. Empty text gives 0 and is refused
// too.
bool PLSuSubNameVC::isValidName(const std::string& name)
{
    size_t units = 0;
    utf8ToUtf16(name.data(), ptrdiff_t(name.size()), &units);
    return units >= 1 && units <= maximumNameLength;
}

// The scene fills the outlets through layoutConnections(). A scene without a top view or a table
// is no use, so the screen falls back to a plain empty view; the outlets point into the scene and
// are cleared with it.
void PLSuSubNameVC::loadView()
{
    ViewFromXib::registerClasses();
    m_scene = PLUcenterNibs::loadScene(sceneIdentifier, *this);
    if (!m_scene || !m_scene->lastTopLevelView() || !m_tableView) {
        m_scene.reset();
        m_iconView = nullptr;
        m_nameL = nullptr;
        m_tableView = nullptr;
        UIViewController::loadView();
        return;
    }
    setView(m_scene->lastTopLevelView());
}

// `m_iconUrl` is read once here, so the opener has to set it before the view loads. The cell nib
// is registered before the table gets its data source, because cellForRowAtIndexPath dequeues by
// that identifier.
void PLSuSubNameVC::viewDidLoad()
{
    if (m_iconView)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_iconView, m_iconUrl, "pl_noPic.png");
    if (m_nameL)
        m_nameL->setText(ShareVale::sharedInstance().userName().value_or(""));
    if (m_tableView) {
        registerNib(*m_tableView, PLUcenterNibs::nibPath(PLSuSuNameCell::identifier), PLSuSuNameCell::identifier,
            [] { return std::make_unique<PLSuSuNameCell>(PLSuSuNameCell::identifier); });
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
    }
    loadData();
}

void PLSuSubNameVC::viewDidLayoutSubviews()
{
    // The progress view has no layout of its own here; it follows the page's size by hand.
    if (m_progress && viewIfLoaded())
        m_progress->setFrame(viewIfLoaded()->bounds());
}

// Without a loaded view there is nothing to show the message over, and it is dropped.
void PLSuSubNameVC::toast(const std::optional<std::string>& text)
{
    if (UIView* shown = viewIfLoaded())
        TSQMessage::showMessageWithSuperView(text, *shown, PLSdkContext::current().runLoop());
}

// One progress view is built on the first add and reused. hideProgress() takes it off the page, so
// it is put back, above the other views, each time.
void PLSuSubNameVC::showProgress()
{
    if (!m_progress)
        m_progress = std::make_unique<PLProgressDP>(view()->bounds(), PLSdkContext::current().runLoop());
    view()->addSubview(m_progress.get());
    m_progress->show();
}

void PLSuSubNameVC::hideProgress()
{
    if (!m_progress)
        return;
    m_progress->dismiss();
    m_progress->removeFromSuperview();
}

// Fetches the list and replaces the rows on success. Runs on load and after each accepted add or
// rename.
void PLSuSubNameVC::loadData()
{
    ShareVale& share = ShareVale::sharedInstance();
    Parameters parameters;
    parameters.add("username", share.userName())
        .add("gid", share.gameID())
        .add("cpsId", share.chanelid())
        .add("appid", share.appID());
    const WeakPtr<PLSuSubNameVC> weak = m_weakFactory.weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        listPath, parameters.document(),
        [this, weak](const JsonValue& reply) {
            // A refused reply leaves the rows already shown as they were.
            if (!weak.get() || !replyStatusIs(reply, "a", 1))
                return;
            // Cleared before "c" is looked at: an accepted reply whose "c" is missing or not an
            // array means an empty list, not the old one.
            m_dataSource.clear();
            if (auto rows = reply.FindMember("c"); rows != reply.MemberEnd() && rows->value.IsArray()) {
                for (const JsonValue& row : rows->value.GetArray())
                    m_dataSource.push_back(PLSuSubNameModel::fromDictionary(row));
            }
            if (m_tableView)
                m_tableView->reloadData();
        },
        [this, weak](const platform::URLError&) {
            if (weak.get())
                toast(std::string(platformServerErrorMessage));
        });
}

// A row index outside the list returns the cell unfilled, and a null or foreign cell is returned
// as it came.
UITableViewCell* PLSuSubNameVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLSuSuNameCell::identifier);
    auto* row = dynamic_cast<PLSuSuNameCell*>(cell);
    if (!row || indexPath.row < 0 || size_t(indexPath.row) >= m_dataSource.size())
        return cell;
    row->setIndexPath(indexPath);
    // The cell gets its own copy of the model, so a fold made in the cell does not reach
    // `m_dataSource` by itself; the block below carries it back.
    row->setModel(m_dataSource[size_t(indexPath.row)]);
    const WeakPtr<PLSuSubNameVC> weak = m_weakFactory.weakPtr();
    row->setDoRefreshBlock([this, weak, row](NSIndexPath path) {
        // The list may have been reloaded with fewer rows since the cell was filled, so the path
        // is checked again.
        if (!weak.get() || path.row < 0 || size_t(path.row) >= m_dataSource.size())
            return;
        // Stored before the reload, since the reload asks heightForRowAtIndexPath, which reads
        // `m_dataSource`. Unfolding a row sets `isShow` here and its height goes from 66 to 96; in
        // the other order it would be laid out at the old height.
        m_dataSource[size_t(path.row)].isShow = row->model().isShow;
        if (m_tableView)
            m_tableView->reloadRowsAtIndexPaths({ path });
    });
    return cell;
}

float PLSuSubNameVC::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_dataSource.size())
        return 0;
    return m_dataSource[size_t(indexPath.row)].isShow ? PLSuSuNameCell::unfoldedHeight : PLSuSuNameCell::foldedHeight;
}

void PLSuSubNameVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_dataSource.size())
        return;
    // Copied out, not referenced: the list may be replaced while the alert is open, and the rename
    // must still go to the row that was tapped.
    const std::string subAccount = m_dataSource[size_t(indexPath.row)].username;
    // The plain `this` is good here because askForName() checks that the screen is alive before it
    // calls the block.
    askForName("修改小号昵称", [this, subAccount](const std::string& name) { editSubName(subAccount, name); });
}

void PLSuSubNameVC::addSubName()
{
    askForName("添加新小号", [this](const std::string& name) { addSubNameWithName(name); });
}

void PLSuSubNameVC::askForName(const std::string& title, std::function<void(const std::string&)> confirmed)
{
    auto alert = std::make_shared<UIAlertController>(title, std::string());
    alert->addTextField([](UITextField& field) { field.setPlaceholder("名称不能超过8个字符"); });
    // The alert owns its actions, so an action that held the alert strongly would keep it alive
    // for good.
    std::weak_ptr<UIAlertController> weakAlert = alert;
    const WeakPtr<PLSuSubNameVC> weak = m_weakFactory.weakPtr();
    // No handler: cancelling changes nothing and sends nothing.
    alert->addAction({ "取消", UIAlertAction::Style::Destructive, nullptr });
    alert->addAction({ "确认", UIAlertAction::Style::Default, [this, weak, weakAlert, confirmed] {
                          auto shown = weakAlert.lock();
                          if (!weak.get() || !shown || shown->textFields().empty())
                              return;
                          UITextField& field = *shown->textFields().front();
                          field.resignFirstResponder();
                          const std::string name = field.text();
                          // Checked only on confirming, so the field itself may hold a longer
                          // text. A refused name brings a message and no request.
                          if (!isValidName(name)) {
                              toast(std::string("请输入有效字符"));
                              return;
                          }
                          confirmed(name);
                      } });
    UIAlertPresenters::defaultPresenter().presentAlert(alert, true);
}

// This request uses one-letter keys and its reply carries "code" and "msg", unlike the list and
// rename calls, whose status is in "a". The progress view stays up until the reply or the error
// arrives.
void PLSuSubNameVC::addSubNameWithName(const std::string& name)
{
    showProgress();
    ShareVale& share = ShareVale::sharedInstance();
    Parameters parameters;
    parameters.add("z", share.userName())
        .add("c", share.gameID())
        .add("e", share.chanelid())
        .add("f", share.appID())
        .add("x", name);
    const WeakPtr<PLSuSubNameVC> weak = m_weakFactory.weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        addPath, parameters.document(),
        [this, weak](const JsonValue& reply) {
            if (!weak.get())
                return;
            // Taken down before the status is read, so that accepted and refused adds both clear
            // it.
            hideProgress();
            if (replyStatusIs(reply, "code", 1)) {
                // The new row is not added locally; the list is fetched again, so it shows what
                // the server holds.
                loadData();
                return;
            }
            toast("小号" + replyTextOrEmpty(reply, "msg"));
        },
        [this, weak](const platform::URLError&) {
            if (weak.get())
                hideProgress();
        });
}

// `subAccount` is the account name, which picks the row on the server; `nickname` is the only
// value that changes. No progress view is shown for a rename.
void PLSuSubNameVC::editSubName(const std::string& subAccount, const std::string& nickname)
{
    ShareVale& share = ShareVale::sharedInstance();
    Parameters parameters;
    parameters.add("username", share.userName())
        .add("gid", share.gameID())
        .add("appid", share.appID())
        .add("xiaohao", subAccount)
        .add("nickname", nickname);
    const WeakPtr<PLSuSubNameVC> weak = m_weakFactory.weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        renamePath, parameters.document(),
        [this, weak](const JsonValue& reply) {
            if (!weak.get())
                return;
            if (replyStatusIs(reply, "a", 1)) {
                loadData();
                return;
            }
            toast(replyText(reply, "b"));
        },
        [this, weak](const platform::URLError&) {
            if (weak.get())
                toast(std::string(platformServerErrorMessage));
        });
}

// Only tells the opener; this screen does not close itself.
void PLSuSubNameVC::doLogout()
{
    if (m_logoutBlock)
        m_logoutBlock();
}

const UILayoutConnectionTable& PLSuSubNameVC::layoutConnections() const
{
    // Built once and shared by all instances, since it holds member pointers and no object. The
    // strings are matched with the names in the scene, so a renamed outlet or action has to change
    // in both places.
    static const UILayoutConnections<PLSuSubNameVC> table { { { "iconView", &PLSuSubNameVC::m_iconView },
                                                                { "nameL", &PLSuSubNameVC::m_nameL },
                                                                { "tableView", &PLSuSubNameVC::m_tableView } },
        { { "addSubName", &PLSuSubNameVC::addSubName }, { "doLogout", &PLSuSubNameVC::doLogout } } };
    return table;
}

} // namespace vorel
