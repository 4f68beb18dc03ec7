/*
 * Lists the sub-accounts of the signed-in account, lets the player add one, and confirms the
 * chosen one with the server. loadData() must run for each showing: it empties the table, fetches
 * the rows and reopens the choice. A tapped row goes through checkLoginDataWithModel(), and
 * m_loginBlock receives the model only once the server accepts it; a refusal ends in doLogout().
 * The table draws from m_dataSource, so changes to that vector are followed by reloadData().
 * Network callbacks that touch the view first check a weak pointer to it.
 */
#include "plsdk/core/PLSubView.h"

#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITableViewNib.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLProgressDP.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/Unicode.h"

namespace vorel {

namespace {

using Parameters = PLAccountApi::Parameters;

constexpr const char* placeholderImage = "pl_noPic.png";

// Counts UTF-16 units, not bytes: "小号" is 6 bytes of UTF-8 but has length 2, and an emoji outside
// the basic plane has length 2.
size_t textLength(const std::string& text)
{
    size_t count = 0;
    utf8ToUtf16(text.data(), ptrdiff_t(text.size()), &count);
    return count;
}

// The account's keys of the sub-account requests.
Parameters accountParameters()
{
    ShareVale& values = ShareVale::sharedInstance();
    Parameters parameters;
    parameters.add("z", values.userName())
        .add("c", values.gameID())
        .add("e", values.chanelid())
        .add("f", values.appID())
        .add("t", std::string("ios"));
    return parameters;
}

} // namespace

std::optional<PLSubViewModel> PLSubViewModel::fromRow(const JsonValue& row)
{
    // Only an object can hold the named fields; rowsOf() skips entries for which this returns
    // nullopt.
    if (!row.IsObject())
        return std::nullopt;
    PLSubViewModel model;
    model.nickname = replyTextOrEmpty(row, "nickname");
    model.username = replyTextOrEmpty(row, "username");
    model.sign = replyTextOrEmpty(row, "sign");
    model.login_time = replyTextOrEmpty(row, "login_time");
    model.lasttime = replyTextOrEmpty(row, "lasttime");
    return model;
}

bool PLSubViewModel::isLast() const
{
    // The field is read as a yes-or-no flag here, not as a time.
    return textBoolValue(lasttime);
}

const UILayoutConnectionTable& PLSubViewCell::layoutConnections() const
{
    static const UILayoutConnections<PLSubViewCell> table { { { "nameL", &PLSubViewCell::m_nameL },
        { "lastL", &PLSubViewCell::m_lastL } } };
    return table;
}

void PLSubViewCell::setModel(const PLSubViewModel& model)
{
    if (m_nameL)
        m_nameL->setText(model.nickname);
    // Set in both directions, because a reused cell still has the state of the row it showed
    // before.
    if (m_lastL)
        m_lastL->setHidden(!model.isLast());
}

const UILayoutConnectionTable& PLSubView::layoutConnections() const
{
    static const UILayoutConnections<PLSubView> table { { { "tableView", &PLSubView::m_tableView },
                                                            { "nameL", &PLSubView::m_nameL },
                                                            { "iconView", &PLSubView::m_iconView } },
        { { "addSub:", &PLSubView::addSub } } };
    return table;
}

std::shared_ptr<PLSubView> PLSubView::viewFromXib(std::string& error)
{
    auto view = ViewFromXib::loadView<PLSubView>("PLSubView", error);
    if (!view)
        return nullptr;
    PLSubView* subView = view.get();
    UITableView& table = *view->m_tableView;
    table.setBackgroundColor(UIColor::clearColor());
    // The cell layout is registered under the same reuseId that cellForRowAtIndexPath() asks for;
    // without it the table has nothing to build cells from.
    registerNib(table, *PLSDKResources::sdkBundle() / "PLSubViewCell.json", PLSubViewCell::reuseId,
        [] { return std::make_unique<PLSubViewCell>(); });
    table.setRowHeight(rowHeight);
    // The table holds plain pointers to this view, which the destructor takes back.
    table.setDataSource(subView);
    table.setDelegate(subView);
    return view;
}

PLSubView::~PLSubView()
{
    // Cleared so that the table cannot call into this object while or after it is destroyed. The
    // pointer is null if the layout never bound the table.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void PLSubView::toast(const std::string& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
}

void PLSubView::showProgress()
{
    // Made on first use with the bounds of that moment, then reused; hideProgress() only detaches
    // it, so it is added again each time.
    if (!m_progress)
        m_progress = std::make_unique<PLProgressDP>(bounds(), PLSdkContext::current().runLoop());
    addSubview(m_progress.get());
    m_progress->show();
}

void PLSubView::hideProgress()
{
    if (!m_progress)
        return;
    m_progress->dismiss();
    m_progress->removeFromSuperview();
}

UIAlertPresenter& PLSubView::presenter()
{
    // A presenter set on this view wins over the application's default one.
    return m_presenter ? *m_presenter : UIAlertPresenters::defaultPresenter();
}

std::vector<PLSubViewModel> PLSubView::rowsOf(const JsonValue& reply)
{
    std::vector<PLSubViewModel> rows;
    // The reply must already be known to be an object, as FindMember requires; both callers check
    // that first. A missing "data" or one that is not an array gives no rows.
    auto data = reply.FindMember("data");
    if (data == reply.MemberEnd() || !data->value.IsArray())
        return rows;
    for (const JsonValue& row : data->value.GetArray()) {
        // Entries that are not objects are dropped without failing the list: of three entries with
        // one a bare number, two rows remain.
        if (auto model = PLSubViewModel::fromRow(row))
            rows.push_back(std::move(*model));
    }
    return rows;
}

void PLSubView::loadData()
{
    // Allows a new choice. After an accepted or refused one the flag stays set until this runs.
    m_choiceMade = false;
    m_nameL->setText(ShareVale::sharedInstance().userName().value_or(std::string()));
    // Cleared before the request, so rows of an earlier showing can neither be seen nor tapped
    // while the new list is under way.
    m_dataSource.clear();
    m_tableView->reloadData();
    const WeakPtr<UIView> alive = weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/xiaohao", accountParameters().document(),
        [this, alive](const JsonValue& reply) {
            // A reply that is not an object leaves the table empty and shows no message.
            if (!alive || !reply.IsObject())
                return;
            std::vector<PLSubViewModel> rows = rowsOf(reply);
            // An empty list is where the server's message is shown, with the placeholder as the
            // icon.
            if (rows.empty()) {
                m_iconView->setImage(PLSDKResources::sdkImageNamed(placeholderImage));
                toast(replyTextOrEmpty(reply, "msg"));
                return;
            }
            UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(
                *m_iconView, replyTextOrEmpty(reply, "headimage"), placeholderImage);
            // The rows go in before the reload, because the table reads them back through
            // cellForRowAtIndexPath().
            m_dataSource = std::move(rows);
            m_tableView->reloadData();
        },
        [](const platform::URLError&) { log(LogLevel::Warning, "The sub-account list did not load"); });
}

UITableViewCell* PLSubView::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath)
{
    UITableViewCell* cell = table.dequeueReusableCellWithIdentifier(PLSubViewCell::reuseId);
    auto* subCell = dynamic_cast<PLSubViewCell*>(cell);
    // The sign is tested before the cast, since a negative row would turn into a huge unsigned
    // number. A row outside the data returns its cell unfilled.
    if (subCell && indexPath.row >= 0 && size_t(indexPath.row) < m_dataSource.size())
        subCell->setModel(m_dataSource[size_t(indexPath.row)]);
    return cell;
}

void PLSubView::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath)
{
    if (indexPath.row >= 0 && size_t(indexPath.row) < m_dataSource.size())
        checkLoginDataWithModel(m_dataSource[size_t(indexPath.row)]);
}

void PLSubView::checkLoginDataWithModel(const PLSubViewModel& model)
{
    // One choice per showing of the list: a row tapped again while the
    // choice is out, or while the card drops after it, signs in nothing more.
    if (m_choiceMade)
        return;
    // Set before the request goes out, so a second tap finds it. A malformed reply or a network
    // error clears it and the player can try again.
    m_choiceMade = true;
    showProgress();
    ShareVale& values = ShareVale::sharedInstance();
    Parameters parameters;
    parameters.add("username", values.userName())
        .add("cpsId", values.chanelid())
        .add("gid", values.gameID())
        .add("xh", model.username)
        .add("login_device", values.phoneType())
        .add("imeil", PLSdkContext::current().advertisingIdentifierManager().advertisingIdentifier());
    const WeakPtr<UIView> alive = weakPtr();
    // The success callback holds its own copy of the model: the reference points into
    // m_dataSource, which may be cleared or replaced before the reply comes.
    TSQZamNetTool::sharedTool().PostWithURLStringParametersSuccessFailure(
        "Index/adddllog", parameters.document(),
        [this, alive, model](const JsonValue& reply) {
            if (!alive)
                return;
            hideProgress();
            if (!reply.IsObject()) {
                m_choiceMade = false;
                toast(platformServerErrorMessage);
                return;
            }
            // A status of 1 or more accepts the choice. A missing one counts as 0 and is treated
            // as a refusal, like 0 itself.
            if (replyStatus(reply, "a").value_or(0) >= 1) {
                if (m_loginBlock)
                    m_loginBlock(model);
                return;
            }
            auto alert = std::make_shared<UIAlertController>("提示", replyTextOrEmpty(reply, "b"));
            // The list may be gone by the time the player confirms the alert, hence a second check
            // of the weak pointer.
            alert->addAction({ "确定", UIAlertAction::Style::Default, [this, alive] {
                                  if (alive)
                                      doLogout();
                              } });
            presenter().presentAlert(alert, true);
        },
        [this, alive](const platform::URLError&) {
            if (!alive)
                return;
            m_choiceMade = false;
            hideProgress();
            toast(platformServerErrorMessage);
        });
}

void PLSubView::doLogout()
{
    // Only this view changes: its rows go and it leaves the screen. No request is sent and no
    // stored account value is touched.
    m_dataSource.clear();
    m_tableView->reloadData();
    removeFromSuperview();
}

void PLSubView::addSub()
{
    auto alert = std::make_shared<UIAlertController>("添加新小号", std::string());
    alert->addTextField([](UITextField& field) { field.setPlaceholder("名称不能超过8个字符"); });
    // The alert owns its actions, so an action holding the alert strongly would form a cycle and
    // neither would be freed.
    std::weak_ptr<UIAlertController> weakAlert = alert;
    const WeakPtr<UIView> alive = weakPtr();
    alert->addAction({ "取消", UIAlertAction::Style::Destructive, nullptr });
    alert->addAction({ "确认", UIAlertAction::Style::Default, [this, alive, weakAlert] {
                          auto shown = weakAlert.lock();
                          if (!alive || !shown || shown->textFields().empty())
                              return;
                          UITextField& field = *shown->textFields().front();
                          field.resignFirstResponder();
                          const std::string name = field.text();
                          const size_t length = textLength(name);
                          // Both bounds are inclusive: an empty name is refused, and one of
                          // exactly maximumNameLength units is sent.
                          if (length >= 1 && length <= maximumNameLength)
                              addSubNameWithName(name);
                          else
                              toast("请输入有效字符");
                      } });
    presenter().presentAlert(alert, true);
}

void PLSubView::addSubNameWithName(const std::string& name)
{
    showProgress();
    Parameters parameters = accountParameters();
    // The new name joins the same account keys that the list request sends.
    parameters.add("x", name);
    const WeakPtr<UIView> alive = weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        "login/addxiaohao", parameters.document(),
        [this, alive](const JsonValue& reply) {
            if (!alive)
                return;
            hideProgress();
            // The object check comes first, because the status is read as a member of the reply.
            if (reply.IsObject() && replyStatusIs(reply, "code", 1)) {
                // The server's list after the addition, even an empty one.
                m_dataSource = rowsOf(reply);
                m_tableView->reloadData();
                return;
            }
            // Over the key window, the login window the list is on: the
            // SDK's top window is the game's, under the login window.
            const std::optional<std::string> reason = reply.IsObject() ? replyText(reply, "msg") : std::nullopt;
            if (UIWindow* key = UIApplication::sharedApplication().keyWindow())
                TSQMessage::showMessageWithSuperView(reason, *key, PLSdkContext::current().runLoop());
            else
                TSQMessage::showMessage(reason);
        },
        [this, alive](const platform::URLError&) {
            // After a network error the rows stay as they were and only the progress view goes.
            if (alive)
                hideProgress();
        });
}

} // namespace vorel
