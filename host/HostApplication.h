// HostApplication: the program around the game runtime: it reads the host's
// settings and the channel stand-in's outcomes from the bundle (or the command
// line), serves a bundled game over loopback HTTP, launches the application
// delegate (runtime, channel library, game start) and drives frames on the
// main run loop. Headless, frames go into an offscreen drawable and the last
// presented one can be written as PNG; until the views arrive the loading view
// is drawn as the test card.
#pragma once

#include "host/AlertModel.h"
#include "host/HostOptions.h"
#include "platform/eagl/HeadlessDrawable.h"

#include <cstdio>
#include <string>

namespace vorel {

class HostApplication {
public:
    static constexpr int headlessWidth = 640;
    static constexpr int headlessHeight = 360;

    explicit HostApplication(HostOptions options)
        : m_options(std::move(options))
    {
    }

    // Runs to the end and returns the process's exit code: 0 on success, 1
    // when a step failed (reported on `messages` or in the log). Messages for
    // the user go to `messages`. REQUIRES: called on the main thread.
    int run(FILE* messages);

    // The frame the screen last presented, kept after run() returns; empty
    // before the first frame.
    const PresentedFrame& lastPresentedFrame() const { return m_drawable.lastPresentedFrame(); }
    // The alerts still shown when run() returned.
    const AlertModel& alerts() const { return m_alerts; }
    // The entry page the game was started with (or waits for); empty when none.
    const std::string& entryUrl() const { return m_entryUrl; }
    // The runtime's state when run() returned ("running" once the game drew); empty when none was reported.
    const std::string& runtimeState() const { return m_runtimeState; }

private:
    HostOptions m_options;
    HeadlessDrawable m_drawable { headlessWidth, headlessHeight };
    AlertModel m_alerts;
    std::string m_entryUrl;
    std::string m_runtimeState;
};

} // namespace vorel
