// The result notice from the SDK bundle's own layout file: its line and its
// two buttons, each handing the outcome to its callback.
#include "plsdk/pay/PLPayNoticeView.h"
#include "plsdk/core/PLSDKResources.h"
#include "tests/support/TempDir.h"

#include "platform/uikit/UIButton.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// Loads the notice through viewFromXib from a layout copied into a temporary application bundle,
// then taps its buttons and compares what the callbacks hear. The fixture points PLSDKResources at
// that bundle before a test and clears it afterwards, so a test may delete the layout without
// touching the source copy. The notice is placed in a plain UIView, and its superview tells
// whether a tap took it away.
class PLPayNoticeViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist first, as copy_file does not create missing parent directories.
        std::filesystem::create_directories(folder.path() / "PLSDK.bundle");
        std::filesystem::copy_file(std::filesystem::path(VOREL_SDK_LAYOUTS) / "PLPayNoticeView.json",
            folder.path() / "PLSDK.bundle" / "PLPayNoticeView.json");
        PLSDKResources::setApplicationBundle(folder.path());
    }
    // The bundle setting is static and would outlive the fixture, still naming a temporary folder.
    void TearDown() override { PLSDKResources::setApplicationBundle({}); }

    test::TempDir folder;
};

// Gives null both for a missing identifier and for a view of another class.
UIButton* button(UIView& view, const char* identifier)
{
    return dynamic_cast<UIButton*>(view.findViewByIdentifier(identifier));
}

TEST_F(PLPayNoticeViewTest, ButtonsHandTheOutcomeOn)
{
    auto notice = PLPayNoticeView::viewFromXib();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->layer().cornerRadius, 5);
    EXPECT_TRUE(notice->layer().masksToBounds);
    ASSERT_TRUE(notice->statusL());
    EXPECT_GT(notice->frame().width, 0);
    UIButton* game = button(*notice, "payNoticeGame");
    UIButton* apply = button(*notice, "payNoticeApply");
    ASSERT_TRUE(game && apply);

    UIView screen(CGRect { 0, 0, 375, 667 });
    // Entries read "button:status:domain", with "none" for no error, so one comparison at the end
    // covers the order of the taps and what each handed on.
    std::vector<std::string> heard;
    notice->setGoToGameBlock([&](const std::optional<PLPayError>& error, const std::string& status) {
        heard.push_back("game:" + status + ":" + (error ? error->domain : "none"));
    });
    notice->setGoToApplyBlock([&](const std::optional<PLPayError>& error, const std::string& status) {
        heard.push_back("apply:" + status + ":" + (error ? error->domain : "none"));
    });

    // A failure: the second button leaves the notice up for its owner.
    screen.addSubview(notice.get());
    notice->setPayError(PLPayError { "支付失败", 4000, "x" });
    notice->setPayStatus("1");
    notice->statusL()->setText("支付失败");
    apply->tap();
    EXPECT_EQ(notice->superview(), &screen);
    // The first takes it away, then answers.
    game->tap();
    EXPECT_EQ(notice->superview(), nullptr);

    // Shown again for a success.
    screen.addSubview(notice.get());
    notice->setPayError(std::nullopt);
    notice->setPayStatus("0");
    game->tap();
    EXPECT_EQ(notice->superview(), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string> { "apply:1:支付失败", "game:1:支付失败", "game:0:none" }));
}

TEST_F(PLPayNoticeViewTest, ButtonsWithoutCallbacksDoNothing)
{
    auto notice = PLPayNoticeView::viewFromXib();
    ASSERT_TRUE(notice);
    UIView screen(CGRect { 0, 0, 375, 667 });
    screen.addSubview(notice.get());
    // With a callback set, this same button removes the notice; without one the tap must leave it
    // in place.
    button(*notice, "payNoticeGame")->tap();
    EXPECT_EQ(notice->superview(), &screen);
}

TEST_F(PLPayNoticeViewTest, NoLayoutNoNotice)
{
    std::filesystem::remove(folder.path() / "PLSDK.bundle" / "PLPayNoticeView.json");
    EXPECT_FALSE(PLPayNoticeView::viewFromXib());
}

} // namespace
} // namespace vorel
