// HostApplication: what the host executable does with its options. For now it
// reports the runtime version, prepares the application's folders and renders
// frames offscreen, writing the last one as PNG when asked.
#pragma once

#include "host/HostOptions.h"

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

private:
    HostOptions m_options;
};

} // namespace vorel
