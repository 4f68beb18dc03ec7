// Toasts: their box's size and place over the super view, wrapping at the
// view's width less 40, the fade after 0.3 s over 2.0 s on a manual clock,
// the removal at the end, what an empty or a missing text shows, and a
// text too long to lay out.
#include "plsdk/core/TSQMessage.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "plsdk/core/PLDisplayText.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

class TSQMessageTest : public testing::Test {
protected:
    UIView* toast() { return screen.findViewByIdentifier("TSQMessage"); }
    UILabel* label()
    {
        UIView* box = toast();
        return box && !box->subviews().empty() ? dynamic_cast<UILabel*>(box->subviews().front()) : nullptr;
    }
    void advance(double seconds)
    {
        clock.advance(seconds);
        loop.runUntilIdle();
    }

    ManualClock clock;
    RunLoop loop { clock };
    UIView screen { CGRect { 0, 0, 320, 480 } };
};

TEST_F(TSQMessageTest, ShortTextSitsCentredTwoThirdsDown)
{
    TSQMessage::showMessageWithSuperView(std::string("登录成功"), screen, loop);
    ASSERT_TRUE(toast());
    ASSERT_TRUE(label());
    const CGRect text = label()->frame();
    const CGRect box = toast()->frame();
    EXPECT_EQ(10.0f, text.x);
    EXPECT_EQ(10.0f, text.y);
    EXPECT_GT(text.width, 0);
    EXPECT_EQ(text.width + 20, box.width);
    EXPECT_EQ(text.height + 20, box.height);
    EXPECT_FLOAT_EQ((320 - text.width - 20) / 2, box.x);
    EXPECT_FLOAT_EQ(2 * (480 - text.height - 20) / 3, box.y);
    EXPECT_EQ(UIColor::blackColor(), toast()->backgroundColor());
    EXPECT_EQ(5.0f, toast()->layer().cornerRadius);
    EXPECT_TRUE(label()->font().bold);
}

TEST_F(TSQMessageTest, LongTextWrapsAtTheViewLessForty)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "服务器错误请稍后再试";
    TSQMessage::showMessageWithSuperView(text, screen, loop);
    ASSERT_TRUE(label());
    EXPECT_EQ(280.0f, label()->frame().width);
    EXPECT_EQ(300.0f, toast()->frame().width) << "20 points narrower than the view";
    EXPECT_EQ(10.0f, toast()->frame().x);
    EXPECT_GT(label()->frame().height, 2 * UIFont::boldSystemFontOfSize(16).lineHeight());
}

TEST_F(TSQMessageTest, FadesAfterADelayAndLeaves)
{
    TSQMessage::showMessageWithSuperView(std::string("提示"), screen, loop);
    ASSERT_TRUE(toast());
    advance(0.25);
    EXPECT_EQ(1.0f, toast()->alpha()) << "still during the delay";
    advance(1.05);
    ASSERT_TRUE(toast());
    EXPECT_NEAR(0.5f, toast()->alpha(), 0.02f) << "half way through the fade";
    EXPECT_FALSE(toast()->isUserInteractionEnabled()) << "touches pass through";
    advance(0.9);
    EXPECT_TRUE(toast()) << "before 2.3 s";
    advance(0.2);
    EXPECT_EQ(nullptr, toast()) << "removed at the end";
    EXPECT_TRUE(screen.subviews().empty());
}

TEST_F(TSQMessageTest, EmptyTextShowsASmallBoxMissingTextNothing)
{
    TSQMessage::showMessageWithSuperView(std::nullopt, screen, loop);
    EXPECT_EQ(nullptr, toast());
    TSQMessage::showMessageWithSuperView(std::string(), screen, loop);
    ASSERT_TRUE(toast()) << "an empty text still shows a box";
    // The label, sized to fit its empty text, is empty: the box is its padding.
    EXPECT_EQ((CGSize { 20, 20 }), toast()->frame().size());
    EXPECT_FLOAT_EQ(TSQMessage::getWidthWithTextHeightFont(std::string("无"), 20, 16),
        TSQMessage::getWidthWithTextHeightFont(std::string(), 20, 16));
    EXPECT_FLOAT_EQ(TSQMessage::getWidthWithTextHeightFont(std::string("无"), 20, 16),
        TSQMessage::getWidthWithTextHeightFont(std::nullopt, 20, 16));
    EXPECT_FLOAT_EQ(TSQMessage::getWidthWithTextHeightFont(std::string("abc"), 20, 13),
        TSQMessage::getWidthWithTextHeightFont(std::string("abc"), 20, 0))
        << "size 0 measures in 13";
}

// A server's message of ten megabytes: the toast shows its first
// characters and "…" in a box inside the view, as a short text's would.
TEST_F(TSQMessageTest, ALongTextIsCutBeforeItIsLaidOut)
{
    std::string text;
    while (text.size() < (10u << 20))
        text += "余额不足，请充值。Insufficient balance. ";
    TSQMessage::showMessageWithSuperView(text, screen, loop);
    ASSERT_TRUE(label());
    const std::string shown = label()->text();
    EXPECT_EQ(shown, textForDisplay(text, maxToastCharacters));
    EXPECT_TRUE(shown.ends_with("…"));
    EXPECT_EQ(text.rfind(shown.substr(0, shown.size() - std::string("…").size()), 0), 0u);
    const CGRect box = toast()->frame();
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.y + box.height, screen.frame().height);
    EXPECT_EQ(box.width, screen.frame().width - 20);
}

} // namespace
} // namespace vorel
