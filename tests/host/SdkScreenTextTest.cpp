// Every SDK screen, with names longer than their labels in the catalogue's
// replies, in three windows and after a resize to each: no label shows text
// cut inside a glyph. Each line a label draws lies within its width (a text
// too long ends in "…"), and its lines stand within its height. The text
// inputs' labels are left out: their text scrolls inside them.
#include "platform/coretext/CTFont.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextInputView.h"
#include "tests/host/SdkScreenCatalog.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vorel::test {
namespace {

// Points a line may stand out (rounding of a frame).
constexpr float slop = 0.5f;

void checkLabels(UIView& view, const std::string& screen)
{
    if (view.isHidden() || view.alpha() < 0.01f || dynamic_cast<UITextInputView*>(&view))
        return;
    auto* label = dynamic_cast<UILabel*>(&view);
    const CGRect box = view.bounds();
    if (label && !label->text().empty() && box.width > 0 && box.height > 0) {
        if (const auto font = label->font().ctFont()) {
            float height = 0;
            for (const CTLine& line : label->shownLines(font, { box.width, box.height })) {
                EXPECT_LE(line.typographicWidth(), box.width + slop)
                    << screen << ": " << view.identifier() << " \"" << label->text() << "\" is cut at its side";
                height += line.height();
            }
            EXPECT_LE(height, box.height + slop)
                << screen << ": " << view.identifier() << " \"" << label->text() << "\" (" << box.height
                << " high) is cut at its top or bottom: " << height;
        }
    }
    for (UIView* sub : view.subviews())
        checkLabels(*sub, screen);
}

void checkScreen(const std::string& screen)
{
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        if (!window->isHidden())
            checkLabels(*window, screen);
    }
}

class SdkScreenText : public testing::TestWithParam<CGSize> { };

TEST_P(SdkScreenText, NoLabelIsCutInsideAGlyph)
{
    SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, GetParam());
    for (const SdkScreenCatalog::Screen& screen : SdkScreenCatalog::screens()) {
        catalog.open(screen);
        checkScreen(screen.name);
    }
}

TEST_P(SdkScreenText, NoLabelIsCutInsideAGlyphAfterAResize)
{
    const CGSize size = GetParam();
    const CGSize first = size.width == 1280 ? CGSize { 375, 667 } : CGSize { 1280, 720 };
    SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, first);
    for (const SdkScreenCatalog::Screen& screen : SdkScreenCatalog::screens()) {
        catalog.resize(first);
        catalog.open(screen);
        catalog.resize(size);
        checkScreen(screen.name + " after a resize");
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeWindows, SdkScreenText,
    testing::Values(CGSize { 375, 667 }, CGSize { 960, 540 }, CGSize { 1280, 720 }),
    [](const testing::TestParamInfo<CGSize>& info) {
        return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
    });

} // namespace
} // namespace vorel::test
