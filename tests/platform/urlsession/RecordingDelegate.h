// A session delegate for tests: records every callback and lets the test wait
// for the task's completion (bounded, so a broken session fails instead of
// hanging the suite).
#pragma once

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSessionDataTask.h"
#include "platform/urlsession/URLSessionDelegate.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace vorel::test {

using namespace vorel::platform;

// `from` is the address that answered with the redirect and `to` the one the session proposes. It
// is noted before the test's redirectAnswer can change or refuse it.
struct RecordedRedirect {
    int32_t status;
    std::string from;
    std::string to;
};

// Lists instead of single values, so a callback that comes twice shows up in the size. In
// `completions` an entry without an error means success; an empty list means the task has not
// finished.
struct DelegateLog {
    std::vector<HTTPURLResponse> responses;
    // The data of all callbacks joined together; where one part ended and the next began is lost.
    std::string body;
    std::vector<RecordedRedirect> redirects;
    std::vector<URLAuthenticationChallenge> challenges;
    std::vector<std::optional<URLError>> completions;
};

// Callbacks arrive on the session's queue while the test waits on its own thread, so m_mutex
// guards the log. The answers above have no such guard and need to be set before the task is
// resumed.
class RecordingDelegate final : public URLSessionDelegate {
public:
    // Answers the test chooses; the defaults follow, allow and verify.
    std::function<std::optional<MutableURLRequest>(const MutableURLRequest&)> redirectAnswer
        = [](const MutableURLRequest& next) { return next; };
    URLSessionResponseDisposition responseAnswer { URLSessionResponseDisposition::Allow };
    URLSessionAuthChallengeDisposition challengeAnswer { URLSessionAuthChallengeDisposition::PerformDefaultHandling };

    void URLSessionDataTaskDidReceiveResponseCompletionHandler(URLSessionDataTask&, const HTTPURLResponse& response,
        std::function<void(URLSessionResponseDisposition)> completionHandler) override
    {
        record([&](DelegateLog& log) { log.responses.push_back(response); });
        // Called after record() has let go of the mutex. If the handler led straight to another
        // callback on this thread, that callback's record() would otherwise deadlock.
        completionHandler(responseAnswer);
    }
    void URLSessionDataTaskDidReceiveData(URLSessionDataTask&, std::span<const uint8_t> data) override
    {
        record([&](DelegateLog& log) { log.body.append(data.begin(), data.end()); });
    }
    void URLSessionTaskDidCompleteWithError(URLSessionDataTask&, const std::optional<URLError>& error) override
    {
        record([&](DelegateLog& log) { log.completions.push_back(error); });
    }
    void URLSessionTaskWillPerformHTTPRedirectionNewRequestCompletionHandler(URLSessionDataTask&,
        const HTTPURLResponse& response, const MutableURLRequest& newRequest,
        std::function<void(std::optional<MutableURLRequest>)> completionHandler) override
    {
        record([&](DelegateLog& log) {
            log.redirects.push_back({ response.statusCode(), response.url(), newRequest.url() });
        });
        completionHandler(redirectAnswer(newRequest));
    }
    void URLSessionDidReceiveChallengeCompletionHandler(const URLAuthenticationChallenge& challenge,
        std::function<void(URLSessionAuthChallengeDisposition)> completionHandler) override
    {
        record([&](DelegateLog& log) { log.challenges.push_back(challenge); });
        completionHandler(challengeAnswer);
    }

    // Waits until `ready(log)` holds, then returns a copy of the log.
    DelegateLog waitFor(const std::function<bool(const DelegateLog&)>& ready)
    {
        // `ready` runs with the mutex held, so it must look only at the log it is given and not
        // call log() or waitFor(). It is tried before any waiting, so a condition already met
        // returns at once.
        std::unique_lock lock(m_mutex);
        bool met = m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return ready(m_log); });
        // A timeout marks the test as failed but still returns the log as it stands, so callers
        // check sizes before they index into it.
        EXPECT_TRUE(met) << "the session never got there";
        return m_log;
    }
    // Returns at the first completion; one that came later would be missing from this copy.
    DelegateLog waitForCompletion()
    {
        return waitFor([](const DelegateLog& log) { return !log.completions.empty(); });
    }
    DelegateLog log()
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    template <typename Change> void record(Change change)
    {
        {
            std::lock_guard lock(m_mutex);
            change(m_log);
        }
        // Notifies after the lock is released, so the woken thread need not wait for it again.
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    DelegateLog m_log;
};

// Returns once everything posted to `queue` before the call has run.
inline void drain(DispatchQueue& queue)
{
    // These live on the caller's stack and the block uses them by reference, so the function may
    // not return before the block has run. Calling it from a block on the same serial queue would
    // wait forever.
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    queue.async([&] {
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    // The flag covers a block that ran before the wait began, and wake-ups without a cause.
    done.wait(lock, [&] { return ran; });
}

// Copies the text's bytes without a terminating null.
inline std::vector<uint8_t> bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

} // namespace vorel::test
