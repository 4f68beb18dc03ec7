// InputBoxImp: the platform's text input. It owns the native field controller
// (modes 1 and 2) and the keyboard bar (mode 3), made once on the player's
// root view when the context starts, and routes the script's calls to them.
// Its script object (class "TextInput") receives the events.
// REQUIRES: main thread only. The context outlives the input.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/TextInput.h"

#include <memory>

namespace vorel {

class NativeContext;
class UIView;
class VorelInputBoxIOS;
class VorelWXKeyboard;

class InputBoxImp final : public TextInput {
public:
    static ObjectRef<InputBoxImp> create(NativeContext& context);
    ~InputBoxImp() override;

    void createScriptObject(JSContextRef ctx) override;
    void create() override;
    void show(int32_t mode, int32_t id, const std::string& json) override;
    void hide() override;
    void updateBound(const std::string& json) override;
    void setText(const std::string& text, int32_t color) override;
    Mode mode() const override { return m_mode; }

    // Null until create() found a player.
    VorelInputBoxIOS* inputBox() const { return m_inputBox.get(); }
    VorelWXKeyboard* keyboard() const { return m_keyboard.get(); }

private:
    explicit InputBoxImp(NativeContext& context);

    Mode m_mode { Mode::None };
    NativeContext& m_context;
    UIView* m_rootView { nullptr }; // the player's; outlives the input
    std::unique_ptr<VorelInputBoxIOS> m_inputBox;
    std::unique_ptr<VorelWXKeyboard> m_keyboard;
};

} // namespace vorel
