// VorelInputBoxIOS: the controller of the native fields laid over the game
// (text input modes 1 and 2). It opens the one-line or the multi-line view at
// the page element's frame, scaled from game units to points, on the player's
// root view; ends editing with "notify"(2, id); and, while the keyboard's
// frame changes, asks the player to move the game so that the field stays
// above the keyboard.
// REQUIRES: main thread only. The text input owns the box; the root view and
// the player outlive it.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "rt2/iOS/VorelMultiLineEdit.h"
#include "rt2/iOS/VorelSingleLineEdit.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class TextInput;
class UIView;
class VorelNativePlayer_ios;

class VorelInputBoxIOS {
public:
    VorelInputBoxIOS(TextInput& textInput, UIView& rootView, VorelNativePlayer_ios& player);
    ~VorelInputBoxIOS();
    VorelInputBoxIOS(const VorelInputBoxIOS&) = delete;
    VorelInputBoxIOS& operator=(const VorelInputBoxIOS&) = delete;

    // Ends a field that is up, then opens the field of `json` for input `id`.
    void enterEditingInputIdMultiLine(const std::string& json, int32_t id, bool multiLine);
    // Ends the field that is up (if any) and sends "notify"(2, its id).
    void exitEditing();
    // Moves the multi-line field ("y" and "height" of `json`, game units).
    void updateBound(const std::string& json);
    void setTextColor(const std::string& text, int32_t color);

    TextInput& textInput() { return m_textInput; }
    // The edit view in use; null when no field is up.
    VorelInputEditDelegate* editing() const { return m_editing; }
    VorelSingleLineEdit& singleLineEdit() { return *m_singleLineEdit; }
    VorelMultiLineEdit& multiLineEdit() { return *m_multiLineEdit; }
    int32_t inputId() const { return m_inputId; }
    float scaleY() const { return m_scaleY; }

    // "notify"(1, text) to the script.
    void notifyTextChanged(const std::string& text);

private:
    void keyboardWillChangeFrame(CGRect keyboard);

    TextInput& m_textInput;
    UIView& m_rootView;
    VorelNativePlayer_ios& m_player;
    std::unique_ptr<VorelSingleLineEdit> m_singleLineEdit;
    std::unique_ptr<VorelMultiLineEdit> m_multiLineEdit;
    VorelInputEditDelegate* m_editing { nullptr };
    int32_t m_inputId { 0 };
    float m_scaleY { 1 };
};

// Whether an on-screen keyboard at `frame` shows on the screen of `screen`'s
// size (at least a point each way, top above the bottom) and is docked
// (touching the left, right and bottom edges).
bool isKeyboardVisibleAndDocked(CGRect frame, CGRect screen);

} // namespace vorel
