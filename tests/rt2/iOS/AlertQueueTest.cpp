// Script alerts: one at a time, in order, with the framework's localised
// cancel title; the context's stop drops them.
#include "rt2/iOS/AlertQueue.h"
#include "platform/uikit/HeadlessAlertPresenter.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UIKitBundle.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace vorel::test {
namespace {

// Drives the process-wide alert queue against a headless presenter and checks what is on screen
// after each enqueue, tap or clear. Texts go in through enqueue, surface as the presenter's top
// alert and leave when its cancel button is tapped, which brings up the next. The queue, the
// default presenter and the bundle settings outlive a test, so TearDown resets them. The later
// tests check how a language tag picks the folder that the button's title is read from.
class AlertQueueTest : public ::testing::Test {
protected:
    void SetUp() override { UIAlertPresenters::setDefault(&presenter); }
    void TearDown() override
    {
        // Cleared first, while this fixture's presenter is still the default and alive. The
        // presenter is a member and dies with the fixture, so the default pointer is reset here
        // too.
        AlertQueue::shared().clear();
        UIAlertPresenters::setDefault(nullptr);
        UIKitBundle::setPath(std::nullopt);
        UIKitBundle::setPreferredLanguage(std::nullopt);
    }
    // The placeholder lets a comparison fail with readable text when nothing is shown, instead of
    // dereferencing a null alert.
    std::string shownMessage() const { return presenter.topAlert() ? presenter.topAlert()->message() : "(none)"; }

    HeadlessAlertPresenter presenter;
};

TEST_F(AlertQueueTest, ShowsOneAlertAfterAnother)
{
    AlertQueue& queue = AlertQueue::shared();
    queue.enqueue("first");
    queue.enqueue("second");
    queue.enqueue("third");
    // Three are queued but one is on screen. This is an ASSERT because the lines below dereference
    // the top alert.
    ASSERT_EQ(1u, presenter.shownAlerts().size());
    EXPECT_EQ("first", shownMessage());
    EXPECT_EQ("", presenter.topAlert()->title());
    ASSERT_EQ(1u, presenter.topAlert()->actions().size());
    EXPECT_EQ("Cancel", presenter.topAlert()->actions()[0].title) << "no framework bundle: the key";

    ASSERT_TRUE(presenter.tapButton("Cancel"));
    EXPECT_EQ("second", shownMessage());
    // Still one: the second alert replaced the first and was not stacked on it.
    ASSERT_EQ(1u, presenter.shownAlerts().size());
    ASSERT_TRUE(presenter.tapButton("Cancel"));
    EXPECT_EQ("third", shownMessage());
    ASSERT_TRUE(presenter.tapButton("Cancel"));
    EXPECT_EQ("(none)", shownMessage());
    EXPECT_EQ(0u, queue.pendingCount());

    queue.enqueue("later");
    EXPECT_EQ("later", shownMessage()) << "an idle queue shows at once";
}

// A presenter that cannot show anything, as one whose window is gone.
class RefusingPresenter : public UIAlertPresenter {
public:
    bool presentAlert(std::shared_ptr<UIAlertController>, bool) override { return false; }
    void dismissAlert(const UIAlertController&, bool) override { }
};

// An alert the presenter cannot show: the queue drops it with an error and
// shows the next alert.
TEST_F(AlertQueueTest, AnAlertThatCannotBeShownLetsTheNextOneThrough)
{
    {
        // Lives only in this block, so the fixture's presenter must be the default again before
        // the block ends.
        RefusingPresenter refusing;
        UIAlertPresenters::setDefault(&refusing);
        LogCapture capture;
        AlertQueue::shared().enqueue("lost");
        EXPECT_EQ(0u, AlertQueue::shared().pendingCount()) << "the queue keeps no alert it could not show";
        EXPECT_NE(std::string::npos, capture.text().find("the alert \"lost\" could not be shown")) << capture.text();
        UIAlertPresenters::setDefault(&presenter);
    }
    AlertQueue::shared().enqueue("next");
    AlertQueue::shared().enqueue("after");
    EXPECT_EQ("next", shownMessage());
    ASSERT_TRUE(presenter.tapButton("Cancel"));
    EXPECT_EQ("after", shownMessage());
}

TEST_F(AlertQueueTest, StopDismissesTheAlertAndDropsTheRest)
{
    AlertQueue::shared().enqueue("shown");
    AlertQueue::shared().enqueue("waiting");
    // A fresh services object is enough, since dismissAlerts acts on the same shared queue.
    iOSRuntimeServices services;
    services.dismissAlerts();
    EXPECT_TRUE(presenter.shownAlerts().empty());
    EXPECT_EQ(0u, AlertQueue::shared().pendingCount());

    AlertQueue::shared().enqueue("after");
    EXPECT_EQ("after", shownMessage());
}

TEST_F(AlertQueueTest, ACloseReportedAfterClearDropsNothing)
{
    AlertQueue::shared().enqueue("cleared");
    // A copy of the handler, so it can still be called once the queue has let go of its alert.
    const std::function<void()> lateClose = presenter.topAlert()->actions().at(0).handler;
    AlertQueue::shared().clear();
    AlertQueue::shared().enqueue("next");
    AlertQueue::shared().enqueue("waiting");
    lateClose();
    EXPECT_EQ("next", shownMessage());
    // The alert on screen counts as pending until it is closed: "next" shown plus "waiting" behind
    // it makes 2.
    EXPECT_EQ(2u, AlertQueue::shared().pendingCount());
}

TEST_F(AlertQueueTest, CancelTitleInThePreferredLanguage)
{
    TempDir bundle;
    const auto write = [&](const char* folder, const char* text) {
        std::filesystem::create_directories(bundle.path() / folder);
        // The stream is a temporary, closed at the end of this statement, so each file is complete
        // before the bundle path is set.
        std::ofstream(bundle.path() / folder / "Localizable.strings") << "\"Cancel\" = \"" << text << "\";\n";
    };
    write("English.lproj", "Cancel");
    write("zh_CN.lproj", "取消");
    write("zh_TW.lproj", "取消(繁)");
    write("German.lproj", "Abbrechen");
    write("ko-KR.lproj", "취소");
    UIKitBundle::setPath(bundle.path().string());
    struct Row {
        const char* language;
        const char* title;
    };
    const Row rows[] = {
        { "en-GB", "Cancel" }, { "zh-Hans-CN", "取消" }, { "zh-Hant-TW", "取消(繁)" }, { "de-AT", "Abbrechen" },
        { "ko-KR", "취소" }, // no test matches: the folder named by the code
        { "ja-JP", "Cancel" }, // no Japanese folder: the key
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        UIKitBundle::setPreferredLanguage(row.language);
        EXPECT_EQ(row.title, localizedCancelTitle("Cancel"));
    }
    // The whole path: the queue itself must give its button the German title, or no button matches
    // the tap.
    UIKitBundle::setPreferredLanguage("de-DE");
    AlertQueue::shared().enqueue("message");
    EXPECT_TRUE(presenter.tapButton("Abbrechen"));
}

// The region does not matter for fr-CA or es-419. A tag that matches no test comes back unchanged:
// "ko" gives "ko", just as "ko-KR" found ko-KR.lproj above.
TEST(LocalizationFolderName, FirstMatchingTestWins)
{
    EXPECT_EQ("zh_CN", localizationFolderName("zh-Hans-CN"));
    EXPECT_EQ("English", localizationFolderName("en"));
    EXPECT_EQ("French", localizationFolderName("fr-CA"));
    EXPECT_EQ("Japanese", localizationFolderName("ja"));
    EXPECT_EQ("Spanish", localizationFolderName("es-419"));
    EXPECT_EQ("Italian", localizationFolderName("it"));
    EXPECT_EQ("ko", localizationFolderName("ko"));
}

} // namespace
} // namespace vorel::test
