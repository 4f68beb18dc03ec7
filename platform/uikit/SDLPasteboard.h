// SDLPasteboard: the general pasteboard while the window is open: SDL's
// clipboard (the desktop's). Its text is read as valid UTF-8: each
// ill-formed sequence another program left there becomes U+FFFD.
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
