/*
 * Binds one shared review model to the borrowed views of a row and answers its taps. setModel()
 * fills the views and refits the text, awake() routes a tap on the title picture to
 * openTitlePage(), and like() sends the request and redraws the like part when it succeeds.
 */
#include "plsdk/ucenter/PLPingReview.h"

#include "rt2/base/MainThread.h"

namespace vorel {

void PLPingReview::setModel(std::shared_ptr<PLPingModel> model, const UILayoutViews* layout)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    // A null model is stored but leaves the views as they were; like() then sends nothing.
    if (!m_model)
        return;
    m_views.fillReview(*m_model);
    m_views.fitText(layout);
}

const UILayoutConnections<PLPingReview>& PLPingReview::connections()
{
    static const UILayoutConnections<PLPingReview> table = UILayoutConnections<PLPingReview>({},
        { { "doGoodBtnClick",
            &PLPingReview::like } }).including(PLPingRowViews::reviewConnections(), &PLPingReview::m_views);
    return table;
}

void PLPingReview::awake()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_views.awake([this] { openTitlePage(); });
}

void PLPingReview::spanText(float width, const UILayoutViews* layout)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (UILabel* text = m_views.showL) {
        CGRect frame = text->frame();
        // With x 16 and width 375 the text gets 375 - 32 = 343; fitText() below then measures its
        // height at that width.
        frame.width = width - 2 * frame.x;
        text->setFrame(frame);
    }
    m_views.fitText(layout);
}

void PLPingReview::like()
{
    VOREL_ASSERT_MAIN_THREAD();
    const WeakPtr<PLPingReview> weak = m_weakFactory.weakPtr();
    std::shared_ptr<PLPingModel> liked = m_model;
    sendPingLike(liked, [this, weak, liked] {
        // The row may show another review by now: that one stays as it is.
        if (!weak.get() || m_model != liked)
            return;
        m_views.fillLike(*liked);
    });
}

void PLPingReview::openTitlePage()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::shared_ptr<UIViewController> page = m_myVC.lock();
    pushPingWebPage(page.get(), PLPingRowViews::titlePageName, PLPingRowViews::titlePagePath);
}

} // namespace vorel
