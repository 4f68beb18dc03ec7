// Headless alerts: shown until a button is tapped by title; the tap closes the
// alert before its handler runs.
#include "platform/uikit/HeadlessAlertPresenter.h"

#include <gtest/gtest.h>

using namespace vorel;

// The handler for "Yes" logs how many alerts are still shown at the moment it runs, so the order
// of closing and calling becomes part of the logged text: "yes, shown 0" can only come from a
// handler that ran after the alert was removed.
TEST(HeadlessAlertPresenter, TapByTitleClosesThenRunsTheHandler)
{
    HeadlessAlertPresenter presenter;
    std::vector<std::string> log;
    auto alert = std::make_shared<UIAlertController>("title", "message");
    // Handlers hold the log and presenter by reference, so both are declared before the alert and
    // outlive it.
    alert->addAction({ "No", UIAlertAction::Style::Cancel, [&] { log.push_back("no"); } });
    alert->addAction({ "Yes", UIAlertAction::Style::Default,
        [&] { log.push_back("yes, shown " + std::to_string(presenter.shownAlerts().size())); } });
    presenter.presentAlert(alert, true);
    ASSERT_EQ(alert.get(), presenter.topAlert());

    EXPECT_FALSE(presenter.tapButton("Maybe"));
    EXPECT_EQ(alert.get(), presenter.topAlert()) << "an unknown title leaves the alert";
    EXPECT_TRUE(presenter.tapButton("Yes"));
    EXPECT_EQ((std::vector<std::string> { "yes, shown 0" }), log);
    EXPECT_FALSE(presenter.tapButton("No")) << "no alert is shown any more";
}

TEST(HeadlessAlertPresenter, DismissRemovesWithoutRunningHandlers)
{
    HeadlessAlertPresenter presenter;
    bool ran = false;
    auto first = std::make_shared<UIAlertController>("", "first");
    auto second = std::make_shared<UIAlertController>("", "second");
    first->addAction({ "OK", UIAlertAction::Style::Default, [&] { ran = true; } });
    presenter.presentAlert(first, true);
    presenter.presentAlert(second, true);

    // The older alert is dismissed while the newer one lies on top. Removal must therefore go by
    // the alert passed in, not by position: taking off the top one would leave "first" and fail
    // the message check below.
    presenter.dismissAlert(*first, false);
    ASSERT_EQ(1u, presenter.shownAlerts().size());
    EXPECT_EQ("second", presenter.topAlert()->message());
    EXPECT_FALSE(ran);
}
