// HostApplication: the program around the game runtime: it reads the host's
// settings and the channel stand-in's outcomes from the bundle (or the command
// line), serves the bundled game or a local folder over loopback HTTP (or
// packs a local mini-game package), launches the application delegate
// (runtime, channel library, game start), relays the application's moves and
// the system's memory warnings to it, and drives frames on the main run loop. With a display (and without --headless)
// the game is shown in a window whose events are served between frames; otherwise, or when no window opens, frames go
// into an offscreen drawable. Either way the last presented frame can be written as PNG.
#pragma once

#include "host/HostOptions.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "platform/uikit/HeadlessAlertPresenter.h"

#include <cstdio>
#include <string>

namespace vorel {

class HostWindow;

class HostApplication {
public:
    static constexpr int headlessWidth = 640;
    // Two seconds of frames.
    static constexpr int defaultHeadlessFrames = 120;
    static constexpr int headlessHeight = 360;
    // The window's size when it opens, in points (the user may resize it).
    static constexpr int windowWidth = 960;
    static constexpr int windowHeight = 540;

    explicit HostApplication(HostOptions options)
        : m_options(std::move(options))
    {
    }

    // Runs to the end and returns the process's exit code: 0 on success, 1
    // when a step failed (reported on `messages` or in the log) or, headless,
    // when the page did not load (one line on `errors` names it and the
    // cause, and no screenshot is written), 2 when a local --entry is no game
    // (then nothing is written). Messages for the user go to `messages`.
    // REQUIRES: called on the main thread.
    int run(FILE* messages, FILE* errors = stderr);

    // The frame the screen (the window or the offscreen drawable) last
    // presented, taken when run() returns; empty when none was presented.
    const PresentedFrame& lastPresentedFrame() const { return m_lastFrame; }
    // While run() runs (on its main run loop): the frame the screen presented
    // last so far; empty before the first. Afterwards lastPresentedFrame().
    const PresentedFrame& presentedFrameNow() const;
    // The alerts still shown when run() returned, headless; in a window they
    // are views in windows of their own (ViewAlertPresenter).
    HeadlessAlertPresenter& alerts() { return m_alerts; }
    // The entry page the game was started with (or waits for); empty when none.
    const std::string& entryUrl() const { return m_entryUrl; }
    // The runtime's state when run() returned ("running" once the game drew); empty when none was reported.
    const std::string& runtimeState() const { return m_runtimeState; }

private:
    HostOptions m_options;
    HeadlessDrawable m_drawable { headlessWidth, headlessHeight };
    // The window while run() shows the game in one.
    HostWindow* m_window { nullptr };
    PresentedFrame m_lastFrame;
    HeadlessAlertPresenter m_alerts;
    std::string m_entryUrl;
    std::string m_runtimeState;
};

} // namespace vorel
