// TSQMessage: toasts. A toast is a black rounded box with white bold text,
// centred across its super view and two thirds down the free space below
// it; after 0.3 seconds it fades out over 2.0 seconds, passing touches
// through, and is removed. Toasts do not queue: one shown at once lies over
// the last. A toast whose super view goes first goes with it. A text longer
// than maxToastCharacters is cut, ending with "…".
// REQUIRES: main thread only.
#pragma once

#include <optional>
#include <string>

namespace vorel {

class RunLoop;
class UIView;

struct TSQMessage {
    static constexpr double fadeDelay = 0.3;
    static constexpr double fadeDuration = 2.0;

    // Shows `text` over `view` on `loop`'s clock; no text: nothing.
    static void showMessageWithSuperView(const std::optional<std::string>& text, UIView& view, RunLoop& loop);
    static void showMessageWithSuperView(const std::optional<std::string>& text, UIView& view);
    // The same over TSQWindowManager's top window; nothing without one.
    static void showMessage(const std::optional<std::string>& text);
    // The one-line width of `text` in the system font of `fontSize` (13 when
    // it is 0 or less) within `height`; an empty or missing text is
    // measured as "无".
    static float getWidthWithTextHeightFont(const std::optional<std::string>& text, float height, float fontSize);
};

} // namespace vorel
