// The comment bar and its emoji keyboard, in a key window on the manual
// clock: the keyboard's two pages (20 and 17 emoji, two dots); an emoji
// inserted mid-text; the delete key through the keyboard (an emoji after
// "a", its 0.1 s repeat and where the repeat stops); the three ways to send;
// growth to four lines and back; collapsing when editing ends; the bar's
// ride on the keyboard's end frame with the tab-bar offset; and an outside
// touch through the window ending editing.
#include "plsdk/ucenter/PLInputView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIKeyboard.h"
#include "rt2/base/Wtf8.h"
#include "tests/plsdk/core/HelperScreen.h"

#include <gtest/gtest.h>
#include <set>

namespace vorel::test {
namespace {

constexpr float screenWidth = 375;
constexpr float screenHeight = 667;

class PLInputViewTest : public HelperScreenTest {
protected:
    void SetUp() override
    {
        startScreen(screenWidth, screenHeight);
        for (const char* image : { "pl_tab_emoji0.png", "pl_tab_emoji1.png", "pl_su_emojiDel.png" })
            writeImage(bundle() / "PLSDK.bundle" / image, 24);
        delegate.inputViewDidClickSendButton = [this](PLInputView&) { ++sends; };
        delegate.inputViewDidChange = [this](PLInputView&) { ++changes; };
    }

    void TearDown() override
    {
        UIKeyboard::setOnScreenFrame(std::nullopt);
        if (UITextInputView* responder = UITextInputView::firstResponder())
            responder->resignFirstResponder();
        HelperScreenTest::TearDown();
    }

    // The bar as the review pages place it: the last subview of `page`, at its bottom.
    std::unique_ptr<PLInputView> makeBar(UIView& page)
    {
        auto bar = std::make_unique<PLInputView>();
        bar->setDelegate(&delegate);
        page.addSubview(bar.get());
        const float height = bar->heightThatFits();
        bar->setFrame({ 0, page.frame().height - height, page.frame().width, height });
        bar->layoutIfNeeded();
        return bar;
    }

    PLStickerPageView& focusedPage(PLInputView& bar)
    {
        return *static_cast<PLStickerPageView*>(bar.stickerKeyboard().queuingScrollView().focusedPage());
    }

    // A press of the delete key, lifted inside it at once.
    void pressDelete(PLInputView& bar)
    {
        UIButton& key = focusedPage(bar).deleteButton();
        key.touchesBegan({ { touchId, { 16, 16 }, 0 } });
        key.touchesEnded({ { touchId++, { 16, 16 }, 0 } });
    }

    // The clock moves in tenths, as a held key sees it.
    void advanceTenths(int tenths)
    {
        for (int i = 0; i < tenths; ++i)
            advance(0.1);
    }

    std::u16string text(PLInputView& bar) { return utf16FromWtf8(bar.plainText()); }

    PLInputViewDelegate delegate;
    int sends { 0 };
    int changes { 0 };
};

TEST_F(PLInputViewTest, KeyboardShowsTwoPagesOf20And17WithTwoDots)
{
    PLInputView bar({ 0, 0, screenWidth, 44 });
    PLStickerKeyboard& keyboard = bar.stickerKeyboard();
    EXPECT_EQ(keyboard.frame().height, 211);
    ASSERT_EQ(keyboard.numberOfPages(), 2u);
    EXPECT_EQ(keyboard.pageControl().numberOfPages(), 2u);
    EXPECT_FALSE(keyboard.pageControl().isHidden());
    EXPECT_EQ(keyboard.queuingScrollView().contentSize().width, 2 * screenWidth);

    auto shown = [&](PLStickerPageView& page) {
        std::vector<std::string> titles;
        for (const auto& button : page.emojiButtons()) {
            if (!button->isHidden())
                titles.push_back(button->title());
        }
        return titles;
    };
    PLStickerPageView& first = focusedPage(bar);
    const auto& emojis = keyboard.emojis();
    const std::vector<std::string> firstTitles = shown(first);
    ASSERT_EQ(firstTitles.size(), 20u);
    for (size_t i = 0; i < firstTitles.size(); ++i)
        EXPECT_EQ(firstTitles[i], emojis[i].image) << i;

    // The grid: g = (375 - 224) / 8; the delete key in the last cell.
    const float gap = (screenWidth - 224) / 8;
    EXPECT_FLOAT_EQ(first.emojiButtons()[8]->frame().x, gap + 1 * (32 + gap));
    EXPECT_FLOAT_EQ(first.emojiButtons()[8]->frame().y, 48);
    EXPECT_FLOAT_EQ(first.deleteButton().frame().x, screenWidth - gap - 32);
    EXPECT_FLOAT_EQ(first.deleteButton().frame().y, 96);
    EXPECT_EQ(keyboard.sendButton().frame(), (CGRect { screenWidth - 50, 211 - 44, 50, 44 }));

    keyboard.queuingScrollView().setContentOffset({ screenWidth, 0 });
    PLStickerPageView& second = focusedPage(bar);
    EXPECT_EQ(second.pageIndex(), 1u);
    EXPECT_EQ(shown(second).size(), 17u);
    EXPECT_EQ(shown(second).back(), emojis[36].image);
    EXPECT_EQ(keyboard.pageControl().currentPage(), 1u);
    // An empty cell is inert.
    EXPECT_TRUE(second.emojiButtons()[17]->isHidden());
}

TEST_F(PLInputViewTest, EmojiInsertedMidTextLeavesTheCaretAfterIt)
{
    auto bar = makeBar(*window);
    bar->textView().becomeFirstResponder();
    bar->textView().insertText("abcd");
    bar->textView().setSelectedRange({ 2, 0 });
    const uint64_t clicks = UIDevice::currentDevice().inputClicks();
    bar->changeKeyboardTo(PLInputView::keyboardEmoji);
    // A tap on the first emoji where the keyboard's window shows it.
    UIButton& first = *focusedPage(*bar).emojiButtons()[0];
    ASSERT_NE(first.window(), nullptr);
    EXPECT_FLOAT_EQ(first.window()->frame().y, screenHeight - 211);
    const CGRect inWindow = first.convertRectToWindow(first.bounds());
    const CGPoint onScreen { first.window()->frame().x + inWindow.x + 16, first.window()->frame().y + inWindow.y + 16 };
    touch(UITouchPhase::Began, onScreen);
    touch(UITouchPhase::Ended, onScreen);
    EXPECT_EQ(text(*bar), u"ab\U0001F620cd");
    EXPECT_EQ(bar->textView().selectedRange(), (NSRange { 4, 0 }));
    EXPECT_EQ(UIDevice::currentDevice().inputClicks(), clicks + 1);
    EXPECT_GE(changes, 1);

    // A selection is replaced by the emoji.
    bar->textView().setSelectedRange({ 0, 2 });
    focusedPage(*bar).emojiButtons()[1]->tap();
    EXPECT_EQ(text(*bar), u"\U0001F629\U0001F620cd");
    EXPECT_EQ(bar->textView().selectedRange(), (NSRange { 2, 0 }));
}

TEST_F(PLInputViewTest, DeleteKeyRemovesAWholeEmojiAndOnlyTheSelection)
{
    auto bar = makeBar(*window);
    bar->textView().becomeFirstResponder();
    bar->textView().insertText("a");
    bar->changeKeyboardTo(PLInputView::keyboardEmoji);
    focusedPage(*bar).emojiButtons()[0]->tap();
    pressDelete(*bar);
    EXPECT_EQ(bar->plainText(), "a");
    EXPECT_EQ(bar->textView().selectedRange(), (NSRange { 1, 0 }));

    bar->textView().insertText("bcd");
    bar->textView().setSelectedRange({ 1, 2 });
    pressDelete(*bar);
    EXPECT_EQ(bar->plainText(), "ad");
    EXPECT_EQ(bar->textView().selectedRange(), (NSRange { 1, 0 }));

    bar->textView().setSelectedRange({ 0, 0 });
    const int before = changes;
    pressDelete(*bar);
    EXPECT_EQ(bar->plainText(), "ad");
    EXPECT_EQ(changes, before);
}

TEST_F(PLInputViewTest, DeleteRepeatsEveryTenthOfASecondUntilTheTouchEndsOrTheKeyboardGoes)
{
    auto bar = makeBar(*window);
    bar->textView().becomeFirstResponder();
    bar->textView().insertText("abcdefghij");
    bar->changeKeyboardTo(PLInputView::keyboardEmoji);
    UIButton& key = focusedPage(*bar).deleteButton();

    key.touchesBegan({ { 1, { 16, 16 }, 0 } });
    advance(0.05);
    EXPECT_EQ(bar->plainText(), "abcdefghij");
    advance(0.05);
    advanceTenths(2);
    EXPECT_EQ(bar->plainText(), "abcdefg");
    // Lifted outside: no last report, and the repeat stops.
    key.touchesEnded({ { 1, { 200, 200 }, 0 } });
    advanceTenths(10);
    EXPECT_EQ(bar->plainText(), "abcdefg");

    // Held while the keyboard goes away.
    key.touchesBegan({ { 2, { 16, 16 }, 0 } });
    advanceTenths(1);
    EXPECT_EQ(bar->plainText(), "abcdef");
    bar->resignFirstResponder();
    advanceTenths(10);
    EXPECT_EQ(bar->plainText(), "abcdef");
}

TEST_F(PLInputViewTest, ReturnSendsWithoutALineBreakAndIsDisabledWhenEmpty)
{
    auto bar = makeBar(*window);
    bar->textView().becomeFirstResponder();
    bar->textView().pressReturn();
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(bar->plainText(), "");

    bar->textView().insertText("hi");
    bar->textView().pressReturn();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(bar->plainText(), "hi");

    // The send buttons send an empty text too: the bar does not look at it.
    bar->clearText();
    EXPECT_FALSE(bar->isFirstResponder());
    bar->sendBtn().tap();
    bar->stickerKeyboard().sendButton().tap();
    EXPECT_EQ(sends, 3);
    EXPECT_EQ(bar->plainText(), "");
}

TEST_F(PLInputViewTest, GrowsUpToFourLinesAndCollapsesWhenEditingEnds)
{
    auto bar = makeBar(*window);
    EXPECT_EQ(bar->frame(), (CGRect { 0, screenHeight - 44, screenWidth, 44 }));
    bar->textView().becomeFirstResponder();
    const float oneLine = bar->heightWithLine(1) + 25;
    const float fourLines = bar->heightWithLine(4) + 25;

    std::set<float> heights;
    for (int i = 0; i < 120; ++i) {
        bar->textView().insertText("字");
        advance(0.25);
        bar->layoutIfNeeded();
        heights.insert(bar->frame().height);
        EXPECT_FLOAT_EQ(bar->frame().y + bar->frame().height, screenHeight) << i;
    }
    // The text needs more than four lines by now, but the bar stopped at four.
    EXPECT_GT(bar->textView().contentSize().height, bar->heightWithLine(5) - 1);
    EXPECT_EQ(heights.size(), 4u);
    EXPECT_FLOAT_EQ(*heights.begin(), oneLine);
    EXPECT_FLOAT_EQ(*heights.rbegin(), fourLines);

    while (bar->textView().textLength() > 1) {
        bar->textView().deleteBackward();
    }
    advance(0.25);
    EXPECT_FLOAT_EQ(bar->frame().height, oneLine);

    // Collapsing ignores the text's length.
    bar->textView().insertText(std::string(300, 'x'));
    advance(0.25);
    bar->textView().resignFirstResponder();
    EXPECT_TRUE(bar->keepsPreModeTextViewWillEdited());
    EXPECT_EQ(bar->frame(), (CGRect { 0, screenHeight - 44, screenWidth, 44 }));
}

TEST_F(PLInputViewTest, RidesOnTheKeyboardsEndFrameWithTheTabBarOffset)
{
    const CGRect keyboard { 0, screenHeight - 260, screenWidth, 260 };
    struct Case {
        const char* name;
        float pageHeight;
        float safeBottom;
        float tabBar;
    } cases[] = {
        { "full screen", screenHeight, 0, 0 },
        { "over a tab bar", screenHeight - 49, 0, 49 },
        { "over a tab bar with a home indicator", screenHeight - 83, 34, 83 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIApplication::sharedApplication().setWindowSafeAreaInsets({ 0, 0, c.safeBottom, 0 });
        UIView page({ 0, 0, screenWidth, c.pageHeight });
        window->addSubview(&page);
        auto bar = makeBar(page);
        UIKeyboard::setOnScreenFrame(keyboard);
        bar->textView().becomeFirstResponder();
        advance(0.25);
        const float height = bar->heightThatFits();
        EXPECT_FLOAT_EQ(bar->frame().y, c.pageHeight - 260 - height + c.tabBar);
        // The filler sits just below the bar, down to the screen's bottom.
        ASSERT_EQ(bar->bottomBGView().superview(), &page);
        EXPECT_EQ(page.subviews().end()[-2], &bar->bottomBGView());
        EXPECT_FLOAT_EQ(bar->bottomBGView().frame().y, bar->frame().y + height);

        // The emoji keyboard: its own height.
        bar->toggleKeyboardDidClick();
        EXPECT_EQ(bar->keyboardType(), PLInputView::keyboardEmoji);
        EXPECT_EQ(bar->textView().inputView(), &bar->stickerKeyboard());
        advance(0.25);
        EXPECT_FLOAT_EQ(bar->frame().y, c.pageHeight - bar->stickerKeyboard().heightThatFits() - height + c.tabBar);
        EXPECT_FLOAT_EQ(bar->stickerKeyboard().heightThatFits(), 211 + c.safeBottom);

        bar->resignFirstResponder();
        advance(0.25);
        EXPECT_EQ(bar->keyboardType(), PLInputView::keyboardNone);
        EXPECT_EQ(bar->bottomBGView().superview(), nullptr);
        const float inset = c.pageHeight == screenHeight ? c.safeBottom : 0;
        EXPECT_EQ(bar->frame(), (CGRect { 0, c.pageHeight - 44 - inset, screenWidth, 44 }));
        UIKeyboard::setOnScreenFrame(std::nullopt);
    }
}

TEST_F(PLInputViewTest, TouchOutsideTheBarEndsEditingAndDoesNothingElse)
{
    UIView page({ 0, 0, screenWidth, screenHeight });
    window->addSubview(&page);
    UIButton behind({ 10, 100, 100, 40 });
    int taps = 0;
    behind.setTouchUpInside([&](UIButton&) { ++taps; });
    page.addSubview(&behind);
    auto bar = makeBar(page);

    bar->toggleKeyboardDidClick();
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_EQ(bar->keyboardType(), PLInputView::keyboardEmoji);
    touch(UITouchPhase::Began, { 50, 120 });
    touch(UITouchPhase::Ended, { 50, 120 });
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(bar->frame().height, 44);

    // Not editing: the touch reaches the button behind.
    touch(UITouchPhase::Began, { 50, 120 });
    touch(UITouchPhase::Ended, { 50, 120 });
    EXPECT_EQ(taps, 1);

    // The toggle's tappable area reaches 20 points beyond its left edge.
    const CGRect toggle = bar->emojiBtn().convertRectToWindow(bar->emojiBtn().bounds());
    touch(UITouchPhase::Began, { toggle.x - 15, toggle.y + 12 });
    touch(UITouchPhase::Ended, { toggle.x - 15, toggle.y + 12 });
    EXPECT_TRUE(bar->isFirstResponder());
    // After a resign (mode 0) the toggle opens the system keyboard first.
    EXPECT_EQ(bar->keyboardType(), PLInputView::keyboardSystem);
}

} // namespace
} // namespace vorel::test
