/*
 * Builds the whole cover in its constructor: a dim view of the main screen's size, a white box
 * centred on it and two labels in the box, all held by value so that they live as long as the
 * cover.
 */
#include "plsdk/core/PLGameOverView.h"

#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

namespace vorel {

PLGameOverView::PLGameOverView()
    : UIView(UIScreen::mainScreen().bounds())
{
    VOREL_ASSERT_MAIN_THREAD();
    setIdentifier("PLGameOverView");
    setBackgroundColor({ 0, 0, 0, 0.2f });
    const CGRect screen = bounds();
    // A screen of 1024 × 768 puts the box at (362, 234).
    m_box.setFrame({ (screen.width - 300) / 2, (screen.height - 300) / 2, 300, 300 });
    // In the middle of the cover at any size the window gives it.
    m_box.setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin
        | UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    m_box.setBackgroundColor(UIColor::whiteColor());
    CALayerStyle style;
    style.cornerRadius = 8;
    m_box.setLayer(style);
    addSubview(&m_box);

    m_title.setFont(UIFont::systemFontOfSize(18));
    m_title.setTextColor(UIColor::blackColor());
    m_title.setText(titleText);
    // The text is measured first because centring needs its width: 90 wide gives x = 150 - 45 =
    // 105, where 150 is half the box.
    m_title.sizeToFit();
    const CGRect title = m_title.frame();
    m_title.setFrame({ 150 - title.width / 2, 15, title.width, title.height });
    m_box.addSubview(&m_title);

    m_message.setFrame({ 25, 100, 250, 100 });
    // Zero means no limit on lines, so the long message wraps.
    m_message.setNumberOfLines(0);
    m_message.setTextAlignment(NSTextAlignment::Center);
    m_message.setFont(UIFont::systemFontOfSize(16));
    m_message.setTextColor({ 1, 0, 0, 1 });
    m_message.setText(messageText);
    m_box.addSubview(&m_message);
}

} // namespace vorel
