// Labels: plain and coloured text, and the size their text needs in the
// system fonts.
#include "platform/uikit/UILabel.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vorel {
namespace {

constexpr UIColor red { 1, 0, 0, 1 };
constexpr UIColor green { 0, 1, 0, 1 };

TEST(UILabel, PlainTextTakesTheTextColourAndARecolourCoversAllRuns)
{
    UILabel label;
    label.setTextColor(red);
    label.setText("FPS: 60");
    const std::vector<AttributedTextRun> plain { { "FPS: 60", red } };
    EXPECT_EQ(plain, label.attributedText().runs());

    AttributedText text;
    text.append("warn\n", red);
    text.append("info\n", green);
    label.setAttributedText(text);
    EXPECT_EQ("warn\ninfo\n", label.text());
    EXPECT_EQ(2u, label.attributedText().runs().size());
    label.setTextColor(green);
    const std::vector<AttributedTextRun> recoloured { { "warn\ninfo\n", green } };
    EXPECT_EQ(recoloured, label.attributedText().runs());
}

TEST(UILabel, SizeThatFitsFollowsTextFontAndLines)
{
    auto fit = [](const char* text, float size, bool bold, int32_t lines, float width) {
        UILabel label;
        label.setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
        label.setNumberOfLines(lines);
        label.setText(text);
        return label.sizeThatFits({ width, 1000 });
    };
    const CGSize base = fit("Draw: 12", 12, false, 1, 0);
    ASSERT_GT(base.width, 20);
    ASSERT_GT(base.height, 12);
    EXPECT_EQ(base.width, std::ceil(base.width)) << "rounded up to whole points";

    struct Row {
        const char* name;
        CGSize size;
        bool wider;
        float heightInLines;
    };
    const Row rows[] = {
        { "more text", fit("Draw: 12345", 12, false, 1, 0), true, 1 },
        { "bold", fit("Draw: 12", 12, true, 1, 0), true, 1 },
        { "a larger font", fit("Draw: 12", 24, false, 1, 0), true, 2 },
        { "a line break", fit("Draw: 12\nDraw: 12", 12, false, 0, 0), false, 2 },
        { "two lines at most", fit("a\nb\nc", 12, false, 2, 0), false, 2 },
        { "wrapped at the width", fit("Draw: 12 Draw: 12", 12, false, 0, base.width + 2), false, 2 },
        { "one line never wraps", fit("Draw: 12 Draw: 12", 12, false, 1, base.width + 2), true, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.wider) {
            EXPECT_GT(row.size.width, base.width);
        } else {
            EXPECT_LE(row.size.width, base.width);
        }
        EXPECT_NEAR(row.heightInLines * base.height, row.size.height, 1.5f);
    }
    EXPECT_EQ((CGSize {}), fit("", 12, false, 0, 100));
}

} // namespace
} // namespace vorel
