// The sub-account screen against the loopback platform API: the list's keys
// and rows (the one used last marked, role, level and server), a refused
// list keeping the rows, unfolding one row (66 to 96 points, the others
// unchanged), the name rule of the add and rename alerts (1 to 8 UTF-16
// units), the add's keys, a refused add, the rename sending the row's account
// name, and logout running the opener's callback.
#include "plsdk/ucenter/PLSuSubNameVC.h"
#include "platform/uikit/HeadlessAlertPresenter.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "plsdk/core/PLProgressDP.h"
#include "plsdk/ucenter/PLSuSuNameCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

// The level comes once as a string and once as a number, "lasttime" takes "1", "0" and an empty
// string, and the third entry has no role, level or server at all.
constexpr const char* threeSubAccounts = R"({"a":1,"c":[
    {"username":"sub_001","nickname":"主号","rolename":"剑客","rolelevel":"52","zonename":"一区","lasttime":"1"},
    {"username":"sub_002","nickname":"仓库","rolename":"药师","rolelevel":9,"zonename":"二区","lasttime":"0"},
    {"username":"sub_003","nickname":"小号三","lasttime":""}]})";

class PLSuSubNameVCTest : public UcenterTest {
protected:
    // The presenter is shared between tests, so an alert left open would be the top one in the
    // next test. They are closed from the top down; the loop relies on a dismissed alert no longer
    // being returned by topAlert().
    void TearDown() override
    {
        while (const UIAlertController* alert = alerts().topAlert())
            alerts().dismissAlert(*alert, false);
        UcenterTest::TearDown();
    }
    static HeadlessAlertPresenter& alerts()
    {
        // The cast to a reference throws std::bad_cast if the default presenter is of another
        // type, so a wrong setup does not pass unnoticed.
        return dynamic_cast<HeadlessAlertPresenter&>(UIAlertPresenters::defaultPresenter());
    }
    // Sets the reply, the avatar and the callback before the push, waits for the three rows and
    // then lays out, so that callers can ask for cells at once. It returns a value, which rules
    // out ASSERT and leaves EXPECT for the wait.
    std::shared_ptr<PLSuSubNameVC> open()
    {
        server.replyJson("Sdkhome/myxiaohao", threeSubAccounts);
        auto screen = std::make_shared<PLSuSubNameVC>();
        screen->setIconUrl("http://127.0.0.1:9/avatar.png");
        screen->setLogoutBlock([this] { ++logouts; });
        push(screen);
        EXPECT_TRUE(runUntil([&] { return screen->dataSource().size() == 3; }));
        layOut();
        return screen;
    }
    size_t requestsTo(std::string_view path) const
    {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == path;
        return count;
    }
    // Types `name` into the topmost alert and confirms it.
    void confirmName(const std::string& name)
    {
        // The caller has to open the alert first. The ASSERTs end this helper early if there is
        // none, before its field is touched.
        ASSERT_NE(nullptr, alerts().topAlert());
        ASSERT_EQ(1u, alerts().topAlert()->textFields().size());
        alerts().topAlert()->textFields().front()->setText(name);
        ASSERT_TRUE(alerts().tapButton("确认"));
    }
    template <typename Cell> static Cell* cellIn(UITableView& table, int64_t row)
    {
        // Null when the row has no cell at present or one of another type.
        return dynamic_cast<Cell*>(table.cellForRowAtIndexPath({ 0, row }));
    }
    static float rowHeight(PLSuSubNameVC& screen, int64_t row)
    {
        return screen.tableView()->rectForRowAtIndexPath({ 0, row }).height;
    }

    int logouts { 0 };
};

TEST_F(PLSuSubNameVCTest, ListsTheSubAccountsAndUnfoldsOneRow)
{
    auto screen = open();
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Sdkhome/myxiaohao", list.path);
    // This request has a JSON body, so the values are read with jsonText() and not as form fields.
    EXPECT_EQ("player8", list.jsonText("username"));
    EXPECT_EQ("g42", list.jsonText("gid"));
    EXPECT_EQ("c3", list.jsonText("cpsId"));
    EXPECT_EQ("a7", list.jsonText("appid"));
    EXPECT_EQ("小号管理", screen->navigationItem().title());
    EXPECT_EQ("player8", screen->nameL()->text());
    EXPECT_NE(nullptr, screen->iconView()->image()) << "the placeholder while the avatar loads";

    auto* first = cellIn<PLSuSuNameCell>(*screen->tableView(), 0);
    auto* second = cellIn<PLSuSuNameCell>(*screen->tableView(), 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ("主号", first->nameL()->text());
    // "lasttime" decides: "1" shows the mark, "0" hides it.
    EXPECT_FALSE(first->lastL()->isHidden()) << "used last";
    EXPECT_TRUE(second->lastL()->isHidden());
    EXPECT_EQ("角色名：药师", second->roleL()->text());
    EXPECT_EQ("等级：9", second->levelL()->text());
    EXPECT_EQ("区服：二区", second->serverL()->text());
    EXPECT_TRUE(second->titlesView()->isHidden());
    // The outer parentheses around the second list keep the preprocessor from splitting the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(std::vector<float>({ 66, 66, 66 }),
        (std::vector<float> { rowHeight(*screen, 0), rowHeight(*screen, 1), rowHeight(*screen, 2) }));

    second->btn()->tap();
    layOut();
    // Unfolding adds 30 points to the tapped row, 66 + 30 = 96, and leaves its neighbours as they
    // were.
    EXPECT_EQ(std::vector<float>({ 66, 96, 66 }),
        (std::vector<float> { rowHeight(*screen, 0), rowHeight(*screen, 1), rowHeight(*screen, 2) }));
    EXPECT_TRUE(screen->dataSource()[1].isShow);
    EXPECT_FALSE(screen->dataSource()[0].isShow);
    // Fetched again after the layout, as the table may have given the row another cell than the
    // one held in `second`.
    auto* unfolded = cellIn<PLSuSuNameCell>(*screen->tableView(), 1);
    ASSERT_NE(nullptr, unfolded);
    EXPECT_TRUE(unfolded->btn()->isSelected());
    EXPECT_FALSE(unfolded->titlesView()->isHidden());
    EXPECT_FLOAT_EQ(40, unfolded->btnBottom()->constant);
    EXPECT_NE(nullptr, unfolded->btn()->imageForState(UIControlStateSelected)) << "the turned arrow";
    EXPECT_TRUE(cellIn<PLSuSuNameCell>(*screen->tableView(), 0)->titlesView()->isHidden());

    // A refused list keeps the rows and their fold state.
    server.replyJson("Sdkhome/myxiaohao", R"({"a":0,"b":"稍后再试","c":[]})");
    // Two counts: the one by path is for the check, the total for waitForRequests(). Reaching the
    // total only means that the request has arrived, so the loop is drained afterwards to let the
    // reply be handled.
    const size_t before = requestsTo("Sdkhome/myxiaohao");
    const size_t sent = server.requests().size();
    screen->loadData();
    waitForRequests(sent + 1);
    runLoop.runUntilIdle();
    EXPECT_EQ(before + 1, requestsTo("Sdkhome/myxiaohao"));
    ASSERT_EQ(3u, screen->dataSource().size());
    // The fold state is kept with the row's data, so a reply that replaced the rows would also
    // have folded this one.
    EXPECT_TRUE(screen->dataSource()[1].isShow);

    // A failed list toasts.
    server.reply("Sdkhome/myxiaohao", ApiReply::raw("down", 502));
    screen->loadData();
    EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == "服务器错误"; }));
    EXPECT_EQ(3u, screen->dataSource().size());
}

TEST_F(PLSuSubNameVCTest, NamesMustHaveOneToEightUnits)
{
    auto screen = open();
    // Every accepted name is refused by the server, so the list is not loaded again between the
    // cases and a sent name can be recognised by its toast.
    server.replyJson("login/addxiaohao", R"({"code":0,"msg":"已达上限"})");
    struct Case {
        const char* name;
        bool sent;
    };
    // An emoji outside the basic plane takes two UTF-16 units, so four of them fill the limit of 8
    // and one more letter makes 9. Eight Chinese characters are 8 units but 24 bytes. The last
    // literal is split because "a" is a hex digit and would be read into the escape before it.
    const std::vector<Case> cases {
        { "", false },
        { "一二三四五六七八", true },
        { "一二三四五六七八九", false },
        { "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true }, // four emoji: 8 units
        { "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
          "a",
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise a toast of the previous case could satisfy this one.
        dropToasts(*screen->view());
        const size_t before = requestsTo("login/addxiaohao");
        screen->addSubName();
        ASSERT_NE(nullptr, alerts().topAlert());
        EXPECT_EQ("添加新小号", alerts().topAlert()->title());
        EXPECT_EQ("名称不能超过8个字符", alerts().topAlert()->textFields().front()->placeholder());
        confirmName(c.name);
        if (!c.sent) {
            // Drains the loop before counting, so that a request sent in spite of the toast would
            // be seen.
            runLoop.runUntilIdle();
            EXPECT_EQ("请输入有效字符", toastOver(*screen->view()));
            EXPECT_EQ(before, requestsTo("login/addxiaohao"));
            continue;
        }
        // The screen puts "小号" in front of the server's message "已达上限".
        EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == "小号已达上限"; }));
        EXPECT_EQ(before + 1, requestsTo("login/addxiaohao"));
        const ApiRequest add = lastRequest();
        // The name must go out exactly as typed, emoji included.
        EXPECT_EQ(c.name, add.jsonText("x"));
        EXPECT_EQ("player8", add.jsonText("z"));
        EXPECT_EQ("g42", add.jsonText("c"));
        EXPECT_EQ("c3", add.jsonText("e"));
        EXPECT_EQ("a7", add.jsonText("f"));
        ASSERT_NE(nullptr, screen->progress());
        // The overlay object still exists after the reply, so it is its missing superview that
        // shows it has been taken off the screen.
        EXPECT_EQ(nullptr, screen->progress()->superview()) << "the overlay goes with the reply";
    }

    // Cancelling sends nothing; an accepted add loads the list again.
    const size_t lists = requestsTo("Sdkhome/myxiaohao");
    screen->addSubName();
    ASSERT_TRUE(alerts().tapButton("取消"));
    // Success is the string "1" here, while the refusal was the number 0.
    server.replyJson("login/addxiaohao", R"({"code":"1","msg":"ok"})");
    screen->addSubName();
    confirmName("新号");
    EXPECT_TRUE(runUntil([&] { return requestsTo("Sdkhome/myxiaohao") == lists + 1; }));
}

TEST_F(PLSuSubNameVCTest, RenamingSendsTheRowsAccountName)
{
    auto screen = open();
    server.replyJson("Sdkhome/editxiaohao", R"({"a":0,"b":"昵称重复"})");
    tapRow(*screen->tableView(), 1);
    ASSERT_NE(nullptr, alerts().topAlert());
    EXPECT_EQ("修改小号昵称", alerts().topAlert()->title());
    // Nine characters, one too many: renaming follows the same rule as adding and sends nothing.
    confirmName("一二三四五六七八九");
    runLoop.runUntilIdle();
    EXPECT_EQ("请输入有效字符", toastOver(*screen->view()));
    EXPECT_EQ(0u, requestsTo("Sdkhome/editxiaohao"));

    dropToasts(*screen->view());
    tapRow(*screen->tableView(), 1);
    confirmName("打金号");
    // Unlike the refused add, the server's message is shown as it is, without a prefix.
    EXPECT_TRUE(runUntil([&] { return toastOver(*screen->view()) == "昵称重复"; }));
    const ApiRequest rename = lastRequest();
    EXPECT_EQ("Sdkhome/editxiaohao", rename.path);
    // The row's "username" identifies the sub-account, since its nickname is what changes. The
    // main account goes separately as "username".
    EXPECT_EQ("sub_002", rename.jsonText("xiaohao"));
    EXPECT_EQ("打金号", rename.jsonText("nickname"));
    EXPECT_EQ("player8", rename.jsonText("username"));
    EXPECT_EQ("g42", rename.jsonText("gid"));
    EXPECT_EQ("a7", rename.jsonText("appid"));

    server.replyJson("Sdkhome/editxiaohao", R"({"a":1})");
    // The list is shortened to one entry, so the drop from 3 rows to 1 proves that a successful
    // rename loads it again.
    server.replyJson("Sdkhome/myxiaohao", R"({"a":1,"c":[{"username":"sub_002","nickname":"打金号"}]})");
    tapRow(*screen->tableView(), 1);
    confirmName("打金号");
    EXPECT_TRUE(runUntil([&] { return screen->dataSource().size() == 1; }));
    EXPECT_EQ("打金号", screen->dataSource()[0].nickname);

    // Still zero after the loads and renames; then a single logout runs the callback exactly once.
    EXPECT_EQ(0, logouts);
    screen->doLogout();
    EXPECT_EQ(1, logouts);
}

} // namespace
} // namespace vorel::test
