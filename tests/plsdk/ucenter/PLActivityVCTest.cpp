// The activity list against the loopback platform API: its keys, the empty
// state's picture and line after an empty first page and its removal after a
// first page with rows, the rows' tags, titles and dates (a tag colour that
// is no hex colour gives a clear tag, whose text then reads on the white
// card; a long tag shows whole), a row opening its activity page, and the next page.
#include "plsdk/ucenter/PLActivityVC.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLActivityCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

#include <vector>

namespace vorel::test {
namespace {

using ActivityScreen = Counted<PLActivityVC>;

constexpr const char* rows = R"({"lists":[
    {"flag":"热门","flag_color":"#FF0000","post_title":"双旦狂欢","post_date":"2026-12-01","pic1":"",
     "openurl":"http://127.0.0.1:9/a1"},
    {"flag":"新","flag_color":"not a colour","post_title":"登录有礼","post_date":"2026-12-02",
     "openurl":"http://127.0.0.1:9/a2"}],"now_page":1,"total_page":2})";

class PLActivityVCTest : public UcenterTest {
protected:
    static UIView* emptyState(PLActivityVC& screen)
    {
        return screen.view()->findViewByIdentifier("PLActivityVC.empty");
    }
    // The pixels of the row's tag, drawn with the row over white, that are
    // darker than grey: its text where it reads on the white card.
    static int darkPixelsOfTag(PLActivityCell& cell)
    {
        const CGRect box = cell.bounds();
        const int width = int(box.width), height = int(box.height);
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 255);
        drawViewTree(cell, 1, rgba, width, height);
        const CGRect inCell = cell.tagL()->convertRectToWindow(cell.tagL()->bounds());
        const CGRect origin = cell.convertRectToWindow(cell.bounds());
        int dark = 0;
        for (int y = int(inCell.y - origin.y); y < int(inCell.y - origin.y + inCell.height); ++y) {
            for (int x = int(inCell.x - origin.x); x < int(inCell.x - origin.x + inCell.width); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                dark += p[0] < 160 && p[1] < 160 && p[2] < 160;
            }
        }
        return dark;
    }
};

TEST_F(PLActivityVCTest, AnEmptyFirstPageShowsThePictureUntilAFirstPageWithRows)
{
    server.replyJson("Sdkdetail/gameActivity", R"({"lists":[],"now_page":1,"total_page":0})");
    auto screen = push(std::make_shared<ActivityScreen>());
    settle(*screen, 1);
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Sdkdetail/gameActivity", list.path);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> { { "appid", "a7" }, { "cpsId", "c3" },
                  { "gid", "g42" }, { "pagecode", "1" }, { "type", "ios" }, { "username", "player8" } }),
        list.fields);
    ASSERT_NE(nullptr, screen->refreshHeader()) << "the list reloads by pulling";
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
    EXPECT_EQ(screen->view()->bounds(), screen->tableView().frame());

    UIView* empty = emptyState(*screen);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ((CGSize { 200, 120 }), empty->frame().size());
    EXPECT_EQ(screen->tableView().center(), empty->center());
    ASSERT_EQ(2u, empty->subviews().size());
    auto* picture = dynamic_cast<UIImageView*>(empty->subviews()[0]);
    auto* line = dynamic_cast<UILabel*>(empty->subviews()[1]);
    ASSERT_TRUE(picture && line);
    EXPECT_NE(nullptr, picture->image()) << "the bundle's picture";
    EXPECT_EQ("此游戏暂无活动，敬请期待哦~", line->text());

    // Pulled again: rows, and the picture goes.
    server.replyJson("Sdkdetail/gameActivity", rows);
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 2);
    EXPECT_EQ(nullptr, emptyState(*screen));
    ASSERT_EQ(2u, screen->dataSource().size());
    auto* first = cellAt<PLActivityCell>(*screen, 0);
    auto* second = cellAt<PLActivityCell>(*screen, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ("热门", first->tagL()->text());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#FF0000"), first->tagL()->backgroundColor());
    EXPECT_EQ("双旦狂欢", first->nameL()->text());
    EXPECT_EQ("发布时间：2026-12-01", first->timeL()->text());
    EXPECT_EQ("新", second->tagL()->text());
    EXPECT_EQ((UIColor { 0, 0, 0, 0 }), second->tagL()->backgroundColor());
    EXPECT_EQ((UIColor { 1, 1, 1, 1 }), first->tagL()->textColor()) << "white on the tag's own colour";
    EXPECT_GT(darkPixelsOfTag(*second), 10) << "the clear tag's text reads on the card";
    EXPECT_FLOAT_EQ(60, first->nameL()->frame().x) << "a short tag keeps the nib's place for the title";
    // A longer tag widens to its whole text, and the title follows it to its own right edge.
    JsonDocument longer;
    longer.Parse(R"({"flag":"限时活动中","flag_color":"#00AA00","post_title":"周末狂欢","post_date":"2026-12-03"})");
    first->setDic(longer);
    const CGRect tag = first->tagL()->frame();
    EXPECT_GE(tag.width, first->tagL()->sizeThatFits({}).width);
    EXPECT_GT(first->nameL()->frame().x, tag.x + tag.width);
    EXPECT_FLOAT_EQ(331, first->nameL()->frame().x + first->nameL()->frame().width);
    EXPECT_GT(screen->tableView().rectForRowAtIndexPath({ 0, 0 }).height, 200) << "rows sized by their content";

    // A failed pull keeps the rows and shows no picture.
    server.reply("Sdkdetail/gameActivity", ApiReply::raw("oops", 502));
    screen->tableViewDidTriggerHeaderRefresh();
    settle(*screen, 3);
    EXPECT_EQ(2u, screen->dataSource().size());
    EXPECT_EQ(nullptr, emptyState(*screen));
}

TEST_F(PLActivityVCTest, ARowOpensItsPageAndTheNextPageAddsRows)
{
    server.replyJson("Sdkdetail/gameActivity", rows);
    auto screen = push(std::make_shared<ActivityScreen>());
    settle(*screen, 1);
    EXPECT_EQ(RefreshState::Idle, screen->refreshFooter()->state());
    tapRow(screen->tableView(), 1);
    runLoop.runUntilIdle();
    ASSERT_EQ(1u, pages().size());
    EXPECT_EQ("", pages()[0].name);
    EXPECT_EQ("http://127.0.0.1:9/a2", pages()[0].url);
    navigation->popViewController(false);
    EXPECT_EQ(screen.get(), navigation->topViewController());

    server.replyJson("Sdkdetail/gameActivity",
        R"({"lists":[{"post_title":"第二页","openurl":"http://127.0.0.1:9/a3"}],"now_page":2,"total_page":2})");
    screen->tableViewDidTriggerFooterRefresh();
    settle(*screen, 2);
    EXPECT_EQ("2", lastRequest().field("pagecode"));
    ASSERT_EQ(3u, screen->dataSource().size());
    EXPECT_EQ(RefreshState::NoMoreData, screen->refreshFooter()->state());
    EXPECT_EQ(nullptr, emptyState(*screen));
}

} // namespace
} // namespace vorel::test
