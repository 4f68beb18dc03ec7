// ChannelPluginHelper: the once-only guard of the channel plug-in's login
// (hasShowLogin: the platform's login window is open) and the real-name
// status of the last login ("0" after a logout).
// REQUIRES: main thread only.
#pragma once

#include <string>

namespace vorel {

struct ChannelPluginHelper {
    // The live plug-in's helper; null while there is no plug-in.
    static ChannelPluginHelper* sharedInstance();

    bool hasShowLogin { false };
    std::string rzStatus;
};

} // namespace vorel
