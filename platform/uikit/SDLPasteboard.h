// SDLPasteboard: the general pasteboard while the window is open: SDL's
// clipboard (the desktop's).
// REQUIRES: main thread only, SDL's video subsystem initialised.
#pragma once

#include "platform/uikit/UIPasteboard.h"

namespace vorel {

class SDLPasteboard final : public UIPasteboard {
public:
    bool hasStrings() const override;
    std::optional<std::string> string() const override;
    void setString(const std::string& text) override;
};

} // namespace vorel
