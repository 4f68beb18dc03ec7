// HostApplication: what the host executable does with its options. For now it
// reports the runtime version, prepares the application's folders and renders
// frames on the screen GL context into a headless drawable, writing the last
// presented one as PNG when asked.
#pragma once

#include "host/HostOptions.h"
#include "platform/eagl/HeadlessDrawable.h"

#include <cstdio>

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

private:
    HostOptions m_options;
    HeadlessDrawable m_drawable { headlessWidth, headlessHeight };
};

} // namespace vorel
