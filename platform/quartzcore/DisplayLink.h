// DisplayLink: calls its owner once every `frameInterval` screen refreshes, on
// the thread that drives it. The manual kind is stepped by hand (tests and the
// headless host); the steady-timer kind runs on a run loop at a fixed refresh
// rate.
#pragma once

#include <functional>
#include <memory>

namespace vorel {

class ManualDisplayLink;
class RunLoop;

class DisplayLink {
public:
    // Receives the time of the refresh that fired, in seconds of the link's clock.
    using Callback = std::function<void(double timestamp)>;

    virtual ~DisplayLink() = default;
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Starts calling `onFrame`, replacing the callback of a running link; the
    // refresh count starts again. May be called from the callback.
    void start(Callback onFrame);
    // No call starts after this. May be called from the callback.
    void stop();
    bool isRunning() const { return static_cast<bool>(m_callback); }

    // Refreshes per call; 1 by default. Values below 1 count as 1: a link
    // cannot fire more often than the screen refreshes.
    int frameInterval() const { return m_frameInterval; }
    void setFrameInterval(int refreshes);

    // A link that fires only from step().
    static std::unique_ptr<ManualDisplayLink> createManual();
    // A link whose refreshes come from a repeating timer on `runLoop`, at
    // `refreshRate` per second (60 unless given). `runLoop` is borrowed and
    // must outlive the link.
    static std::unique_ptr<DisplayLink> createSteadyTimer(RunLoop& runLoop, double refreshRate = 60);

protected:
    DisplayLink() = default;
    // Counts one screen refresh and calls the callback when it completes a frame interval.
    void refresh(double timestamp);
    virtual void didStart() { }
    virtual void didStop() { }

private:
    Callback m_callback;
    int m_frameInterval { 1 };
    int m_refreshesSinceFrame { 0 };
};

} // namespace vorel
