// The SDK's helper on image views: a game's icon from a web address, with a
// bundle image showing until it arrives.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"

#include <string>

namespace vorel {

struct UIImageViewExtension {
    // When `urlStr` is a URL (isURL), shows the SDK bundle image `placeIcon`
    // (none when the name is empty) and then the picture from the web;
    // otherwise shows `placeIcon` when it is not empty, else changes nothing.
    static void setGameIconWithUrlStrPlaceIcon(
        UIImageView& view, const std::string& urlStr, const std::string& placeIcon);
};

} // namespace vorel
