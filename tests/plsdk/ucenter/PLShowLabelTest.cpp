// The welfare page's folding label: a text of three lines shows its first
// line only and reports three rows and the rounded-up height of the three;
// the frame keeps where setFrame() put it.
#include "plsdk/ucenter/PLShowLabel.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(PLShowLabelTest, ShowsOneLineAndKnowsHowFarItUnfolds)
{
    PLShowLabel label;
    label.setFont(UIFont::systemFontOfSize(14));
    label.setW(300);
    label.setFrame({ 12, 40, 300, 80 });
    EXPECT_EQ(0, label.numberOfLines()) << "any number of lines once framed";
    const float line = label.font().lineHeight();
    ASSERT_GT(line, 0);

    struct Case {
        const char* what;
        const char* text;
        int32_t rows;
    };
    const std::vector<Case> cases {
        { "one line", "签到领好礼", 1 },
        { "three lines by breaks", "每日签到\n连续七天\n领取礼包", 3 },
        // About 60 CJK characters of 14 points wrap twice within 300 points.
        { "three lines by wrapping",
            "活动期间每日登录游戏即可领取福利礼包，连续登录七天额外赠送稀有坐骑一匹，"
            "累计充值满一百元再送限定称号与头像框，奖励通过邮件发放",
            3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label.setText(c.text);
        EXPECT_EQ(c.text, label.text());
        EXPECT_EQ(c.rows, label.rows());
        EXPECT_EQ(int32_t(std::ceil(label.height())), label.maxHeight());
        EXPECT_NEAR(c.rows * line, label.height(), c.rows * 1.0) << "the whole text's height";
        const CGRect frame = label.frame();
        EXPECT_FLOAT_EQ(12, frame.x);
        EXPECT_FLOAT_EQ(40, frame.y);
        EXPECT_FLOAT_EQ(300, frame.width);
        EXPECT_FLOAT_EQ(line, frame.height) << "the first line only";
    }
}

} // namespace
} // namespace vorel::test
