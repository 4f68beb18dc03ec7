// The booking lists against the loopback platform API: the request of each
// list, a row's welfare tags and discount label, a tap on any row leaving
// for the game box, and the navigation button pushing the own bookings.
#include "plsdk/ucenter/PLSuOrderVC.h"
#include "platform/webkit/WebImage.h"
#include "plsdk/ucenter/PLSuMyOrderVC.h"
#include "plsdk/ucenter/PLSuOrderCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

// The rows differ in what they leave out or misshape: "downloadnum" comes as a number, as a string
// and not at all, "fuli" holds two entries, four, and then is no list, and "box_discount" is set,
// missing and empty.
constexpr const char* bookings = R"({"lists":[
    {"id":1,"gamename":"仙侠","welfare":"送VIP","gamesize":"300M","downloadnum":1200,"fuli":["首充","礼包"],
     "box_discount":"5折","pic1":"http://127.0.0.1:9/a.png"},
    {"id":2,"gamename":"三国","welfare":"","gamesize":"1G","downloadnum":"7","fuli":["a","b","c","d"]},
    {"id":3,"gamename":"无","fuli":"not a list","box_discount":""}],
    "now_page":1,"total_page":1})";

class PLSuOrderVCTest : public UcenterTest { };

TEST_F(PLSuOrderVCTest, RowsShowTheirTagsAndDiscountAndAnyRowOpensTheBox)
{
    server.replyJson("Sdkhome/bookinglist", bookings);
    auto screen = push(std::make_shared<Counted<PLSuOrderVC>>());
    settle(*screen, 1);
    const ApiRequest sent = lastRequest();
    EXPECT_EQ("Sdkhome/bookinglist", sent.path);
    // The full list is compared, so this also shows that the request carries neither "appid" nor
    // "gid".
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> {
                  { "cpsId", "c3" }, { "pagecode", "1" }, { "type", "ios" }, { "username", "player8" } }),
        sent.fields);
    EXPECT_EQ("游戏预约", screen->navTitleL()->text());
    EXPECT_FLOAT_EQ(64, screen->tableView().frame().y);
    EXPECT_FLOAT_EQ(90, screen->tableView().rowHeight());

    struct Row {
        const char* name;
        const char* show;
        std::vector<const char*> tags; // "" hidden
        const char* discount; // "" hidden
    };
    // The line under the name joins welfare, size and player count with single spaces, and an
    // empty part keeps its space: the third row has neither of the first two, which leaves two
    // spaces before "0人在玩". Tags get one space on both sides and the discount two. The second
    // row's fourth tag, "d", has no label to go to and is dropped.
    const std::vector<Row> rows {
        { "仙侠", "送VIP 300M 1200人在玩", { " 首充 ", " 礼包 ", "" }, "  5折  " },
        { "三国", " 1G 7人在玩", { " a ", " b ", " c " }, "" },
        { "无", "  0人在玩", { "", "", "" }, "" },
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        auto* cell = cellAt<PLSuOrderCell>(*screen, int64_t(i));
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(rows[i].name, cell->nameL()->text());
        EXPECT_EQ(rows[i].show, cell->showL()->text());
        for (int tag = 0; tag < 3; ++tag) {
            UILabel* label = cell->welfareTagLabel(tag);
            ASSERT_NE(nullptr, label);
            // The three tag labels carry the view tags 10, 11 and 12.
            EXPECT_EQ(label->tag(), 10 + tag);
            EXPECT_EQ(rows[i].tags[size_t(tag)], label->text());
            // A label without text must be hidden as well as empty, so hiding is derived from the
            // expected text.
            EXPECT_EQ(std::string(rows[i].tags[size_t(tag)]).empty(), label->isHidden()) << "label " << 10 + tag;
        }
        EXPECT_EQ(rows[i].discount, cell->tagL()->text());
        EXPECT_EQ(std::string(rows[i].discount).empty(), cell->tagL()->isHidden());
        EXPECT_NE(nullptr, cell->iconView()->image()) << "the placeholder icon";
    }
    // Reads the address that was requested for the icon view, so the check does not depend on the
    // picture arriving.
    EXPECT_EQ("http://127.0.0.1:9/a.png", WebImage::imageURL(*cellAt<PLSuOrderCell>(*screen, 0)->iconView()))
        << "the game's picture is asked for";
    // The last row, which has the least data, and then the first: both must open the same box
    // address, so the target does not come from the row.
    for (int64_t row : { 2, 0 })
        tapRow(screen->tableView(), row);
    EXPECT_EQ((std::vector<std::string> { "http://127.0.0.1:9/box", "http://127.0.0.1:9/box" }), urls());
    // Leaving for the box goes through urls(); no page may be opened inside the SDK as well.
    EXPECT_TRUE(pages().empty());
}

TEST_F(PLSuOrderVCTest, TheNavigationButtonPushesTheOwnBookings)
{
    server.replyJson("Sdkhome/bookinglist", bookings);
    // A different game name tells the own bookings apart from the general list. Both replies are
    // in place before the push, since a screen loads when it opens.
    server.replyJson("Sdkhome/mybookinglist", R"({"lists":[{"id":8,"gamename":"已约"}],"now_page":1,"total_page":2})");
    auto screen = push(std::make_shared<Counted<PLSuOrderVC>>());
    settle(*screen, 1);
    const auto& item = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item && item->customView);
    UIButton& button = screen->navBtn();
    // The bar item holds a wrapper view with the button inside, so the button is compared through
    // its superview.
    EXPECT_EQ(item->customView, button.superview());
    EXPECT_EQ("我的预约", button.title());
    EXPECT_EQ((CGRect { 0, 0, 80, 25 }), button.frame());
    button.tap();
    // The push is checked straight after the tap, without running the loop in between.
    auto* own = dynamic_cast<PLSuMyOrderVC*>(navigation->topViewController());
    ASSERT_NE(nullptr, own);
    // This screen is created by the button and is not a Counted one, so settle() cannot wait for
    // it. The test lays it out, waits for its row to arrive, drains the loop and lays it out again
    // before it asks for a cell.
    layOut();
    EXPECT_TRUE(runUntil([&] { return own->dataSource().size() == 1; }));
    runLoop.runUntilIdle();
    layOut();
    const ApiRequest sent = lastRequest();
    EXPECT_EQ("Sdkhome/mybookinglist", sent.path);
    EXPECT_EQ("c3", sent.field("cpsId"));
    EXPECT_EQ("1", sent.field("pagecode"));
    EXPECT_EQ("我的预约", own->navTitleL()->text());
    auto* cell = cellAt<PLSuOrderCell>(*own, 0);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ("已约", cell->nameL()->text());
    tapRow(own->tableView(), 0);
    // The own bookings leave for the same box address as the general list.
    EXPECT_EQ((std::vector<std::string> { "http://127.0.0.1:9/box" }), urls());
}

} // namespace
} // namespace vorel::test
