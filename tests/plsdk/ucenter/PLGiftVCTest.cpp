// The gift packs against the loopback platform API: the list's keys with
// the type as tag − 10, the table as high as its packs, claimed and
// unclaimed packs, the selected type tapped again sending nothing, claims
// refused (the server's word, no reload) and granted (the list reloads),
// copying a code (the pasteboard, and "复制成功" 0.1 s later on the manual
// clock), replies that are no list or no reply at all, and how a status
// of any type reads; a late list of an earlier type dropped.
#include "plsdk/ucenter/PLGiftVC.h"
#include "platform/uikit/UIPasteboard.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLGiftCell.h"
#include "tests/plsdk/ucenter/UcenterTest.h"

namespace vorel::test {
namespace {

// The tests rely on this order and on the mixed types: row 0 is unclaimed with a numeric status,
// row 1 is claimed by a boolean and carries a code, and row 2 has its id and status as strings.
// Three packs also give the table height of 360.
constexpr const char* packs = R"([
    {"id":71,"name":"新手礼包","status":0,"end_time":"2026-12-31","excerpt":"元宝x100"},
    {"id":72,"name":"VIP礼包","status":true,"code":"VIP-8888","card_context":"在游戏内兑换"},
    {"id":"73","name":"节日礼包","status":"0","end_time":"2027-01-01","excerpt":"坐骑"}])";

class PLGiftVCTest : public UcenterTest {
protected:
    // The reply is set before the push because showing the page loads the list by itself. The
    // layout comes after the data has arrived, so that cell() can then find the rows.
    std::shared_ptr<PLGiftVC> open()
    {
        server.replyJson("Sdkdetail/card", packs);
        auto page = push(std::make_shared<PLGiftVC>());
        EXPECT_TRUE(runUntil([&] { return page->dataSource().IsArray(); }));
        layOut();
        return page;
    }
    // Gives null when the row has no cell or one of another class, so callers can assert on it.
    static PLGiftCell* cell(PLGiftVC& page, int64_t row)
    {
        return dynamic_cast<PLGiftCell*>(page.tableView()->cellForRowAtIndexPath({ 0, row }));
    }
    static UIButton& typeButton(PLGiftVC& page, const char* identifier)
    {
        auto* button = dynamic_cast<UIButton*>(page.view()->findViewByIdentifier(identifier));
        EXPECT_NE(nullptr, button) << identifier;
        return *button;
    }
    // Runs the loop until every reply is in, for what must not happen.
    void idle() { ASSERT_TRUE(runUntilAnswered(runLoop)); }
};

TEST_F(PLGiftVCTest, PacksOfTheSelectedTypeFillATableAsHighAsThey)
{
    auto page = open();
    const ApiRequest list = lastRequest();
    EXPECT_EQ("Sdkdetail/card", list.path);
    // The whole field list is compared, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>> {
                  { "appid", "a7" }, { "gid", "g42" }, { "lx", "0" }, { "username", "player8" } }),
        list.fields);
    EXPECT_EQ(page->oneBtn(), page->nowBtn());
    // Three packs at a row height of 120 make 360.
    EXPECT_FLOAT_EQ(360, page->tableView()->frame().height);
    EXPECT_FLOAT_EQ(120, page->tableView()->rowHeight());
    EXPECT_GE(page->giftView()->frame().height, page->tableView()->frame().y + 360) << "the card holds the table";

    PLGiftCell* unclaimed = cell(*page, 0);
    PLGiftCell* claimed = cell(*page, 1);
    ASSERT_TRUE(unclaimed && claimed);
    EXPECT_EQ("新手礼包", unclaimed->nameL()->text());
    EXPECT_EQ("领取", unclaimed->btn()->title());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#6137E7"), unclaimed->btn()->backgroundColor());
    EXPECT_EQ("有效期至：2026-12-31", unclaimed->timeL()->text());
    EXPECT_EQ("元宝x100", unclaimed->showL()->text());
    EXPECT_EQ("复制", claimed->btn()->title());
    EXPECT_EQ("礼包码：VIP-8888", claimed->showL()->text());
    EXPECT_EQ("在游戏内兑换", claimed->timeL()->text());

    // The selected type again: nothing is sent.
    const size_t before = server.requests().size();
    // idle() then waits for replies, so a request sent by mistake would have reached the server
    // before the count is compared.
    page->oneBtn()->tap();
    idle();
    EXPECT_EQ(before, server.requests().size());

    // Another type: its packs, as tag − 10.
    server.replyJson("Sdkdetail/card", R"([{"id":90,"name":"唯一","status":0}])");
    UIButton& vip = typeButton(*page, "PLGiftVC.type2");
    vip.tap();
    // The list held three packs until now, so a size of one shows that the new type's reply has
    // replaced it.
    EXPECT_TRUE(runUntil([&] { return page->dataSource().Size() == 1; }));
    layOut();
    EXPECT_EQ("2", lastRequest().field("lx"));
    EXPECT_EQ(&vip, page->nowBtn());
    EXPECT_TRUE(vip.isSelected());
    EXPECT_EQ(UIColorExtension::colorWithHexString("#6137E7"), vip.backgroundColor());
    EXPECT_FALSE(page->oneBtn()->isSelected());
    EXPECT_EQ((UIColor { 0, 0, 0, 0 }), page->oneBtn()->backgroundColor());
    // The table shrinks with its list: one pack at 120.
    EXPECT_FLOAT_EQ(120, page->tableView()->frame().height);
}

TEST_F(PLGiftVCTest, AStatusReadsAsABooleanWhateverItsType)
{
    auto page = open();
    // Each status is pasted in as raw JSON, so it keeps its own type in the reply. The comma is
    // left out while the text is still just "[", which is before the first row.
    std::string rows = "[";
    for (const auto& c : statusReadings)
        rows
            += std::string(rows.size() > 1 ? "," : "") + R"({"id":1,"name":"包","code":"C","status":)" + c.status + "}";
    server.replyJson("Sdkdetail/card", rows + "]");
    page->loadData();
    ASSERT_TRUE(runUntil([&] { return page->dataSource().Size() == std::size(statusReadings); }));
    layOut();
    for (size_t row = 0; row < std::size(statusReadings); ++row) {
        SCOPED_TRACE(statusReadings[row].status);
        PLGiftCell* shown = cell(*page, int64_t(row));
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(statusReadings[row].isTrue ? "复制" : "领取", shown->btn()->title());
    }
}

TEST_F(PLGiftVCTest, AnEarlierTypesLateListIsDropped)
{
    auto page = open();
    // The second type's list is held back until the third type's has come.
    ApiReply late = ApiReply::withJson(R"([{"id":80,"name":"迟到","status":0}])");
    // The stalled reply is queued first and so goes to the first tap's request; the reply after it
    // answers the second tap.
    late.fault = ApiReply::Fault::Stall;
    server.reply("Sdkdetail/card", late);
    server.replyJson("Sdkdetail/card", R"([{"id":90,"name":"唯一","status":0}])");
    const size_t before = server.requests().size();
    typeButton(*page, "PLGiftVC.type2").tap();
    // The second tap must wait until the server has the first request, or the two replies could
    // reach the wrong types.
    ASSERT_TRUE(runUntil([&] { return server.requests().size() == before + 1; }));
    // This goes back to the type that open() loaded. It sends a request because the other button
    // has become the selected one.
    page->oneBtn()->tap();
    ASSERT_TRUE(runUntil([&] { return page->dataSource().Size() == 1; }));
    // The late list is let go only once the newer one is shown, and idle() gives it time to
    // arrive.
    server.releaseStalls();
    idle();
    layOut();
    ASSERT_EQ(1u, page->dataSource().Size());
    // Both lists hold one pack, so the size alone could not tell them apart; the name does.
    EXPECT_EQ("唯一", cell(*page, 0)->nameL()->text());
}

TEST_F(PLGiftVCTest, ARefusedClaimSaysWhyAndAGrantedOneReloadsTheList)
{
    auto page = open();
    server.replyJson("Card/receive", R"({"a":0,"b":"礼包已领完"})");
    const size_t before = server.requests().size();
    // Row 2 is unclaimed by the text "0", so its button claims rather than copies, and its id "73"
    // is the one sent.
    cell(*page, 2)->btn()->tap();
    EXPECT_TRUE(runUntil([&] { return toastOver(*window) == "礼包已领完"; }));
    const ApiRequest claim = lastRequest();
    EXPECT_EQ("Card/receive", claim.path);
    EXPECT_EQ("73", claim.jsonText("cardid"));
    EXPECT_EQ("player8", claim.jsonText("username"));
    idle();
    // The one added request is the claim itself; a reload would make it two.
    EXPECT_EQ(before + 1, server.requests().size()) << "no reload";
    // The old toast is removed so that a later check can only see the new one.
    dropToasts(*window);

    // The grant comes as the text "1" where the refusal was the number 0, so a code in a string
    // must count too.
    server.replyJson("Card/receive", R"({"a":"1","b":"领取成功"})");
    // The list reply is in place before the tap, since a granted claim reloads without any further
    // call from the test.
    server.replyJson("Sdkdetail/card", R"([{"id":73,"name":"节日礼包","status":1,"code":"FEST-1"}])");
    cell(*page, 2)->btn()->tap();
    EXPECT_TRUE(runUntil([&] { return page->dataSource().Size() == 1; }));
    layOut();
    EXPECT_EQ("领取成功", toastOver(*window));
    EXPECT_EQ("Sdkdetail/card", lastRequest().path);
    EXPECT_EQ("礼包码：FEST-1", cell(*page, 0)->showL()->text());

    dropToasts(*window);
    server.reply("Card/receive", ApiReply::raw("oops", 502));
    server.replyJson("Sdkdetail/card", packs);
    // The list now holds a single claimed pack, whose button would copy. Loading the three packs
    // again makes row 0 claimable for the failing claim.
    page->loadData();
    EXPECT_TRUE(runUntil([&] { return page->dataSource().Size() == 3; }));
    layOut();
    cell(*page, 0)->btn()->tap();
    EXPECT_TRUE(runUntil([&] { return toastOver(*window) == "服务器错误"; }));
}

TEST_F(PLGiftVCTest, CopyingACodeFillsThePasteboardAndSaysSoATenthOfASecondLater)
{
    auto page = open();
    // A different text is put there first, so the check after the tap proves that the tap wrote
    // the code.
    UIPasteboard::generalPasteboard().setString("before");
    const size_t before = server.requests().size();
    cell(*page, 1)->btn()->tap();
    // Checked before the loop runs: the code is copied within the tap itself, and only the message
    // waits.
    EXPECT_EQ("VIP-8888", UIPasteboard::generalPasteboard().string());
    runLoop.runUntilIdle();
    EXPECT_EQ("", toastOver(*window));
    // Half the delay passes with no message; the second step of 0.05 completes the 0.1 s and
    // brings it.
    clock.advance(0.05);
    runLoop.runUntilIdle();
    EXPECT_EQ("", toastOver(*window));
    clock.advance(0.05);
    runLoop.runUntilIdle();
    EXPECT_EQ("复制成功", toastOver(*window));
    EXPECT_EQ(before, server.requests().size()) << "copying asks nothing";
}

TEST_F(PLGiftVCTest, AReplyThatIsNoListOrNoReplyIsAServerErrorAndThePacksStay)
{
    auto page = open();
    // The first reply is valid JSON but an object instead of an array; the second is a 502 whose
    // body is no JSON.
    for (ApiReply reply : { ApiReply::withJson(R"({"a":1,"c":[]})"), ApiReply::raw("oops", 502) }) {
        // Both passes expect the same message, so the first pass's toast must go or it would
        // satisfy the second. These toasts lie over the page's view, while those for claims and
        // copying are looked up over the window.
        dropToasts(*page->view());
        server.reply("Sdkdetail/card", reply);
        page->loadData();
        EXPECT_TRUE(runUntil([&] { return toastOver(*page->view()) == "服务器错误"; }));
        EXPECT_EQ(3u, page->dataSource().Size());
        EXPECT_FLOAT_EQ(360, page->tableView()->frame().height);
    }
}

} // namespace
} // namespace vorel::test
