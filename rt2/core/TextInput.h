// TextInput: the native text input, a member of the runtime context that scripts
// also reach (as vorel_native.textInput). The platform gives the input views
// (InputBoxImp); a context without them holds an input that does nothing.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"

#include <cstdint>
#include <string>

namespace vorel {

class TextInput : public CoreObject {
public:
    enum class Mode : int32_t { None = 0, SingleLine = 1, MultiLine = 2, KeyboardBar = 3 };

    // Makes the input views on the root view (the context's init).
    virtual void create() = 0;
    // Opens a native field (modes 1 and 2) or the keyboard bar (mode 3) with
    // the options of `json`; first ends a native field that is up.
    virtual void show(int32_t mode, int32_t id, const std::string& json) = 0;
    // Ends editing, or removes the keyboard bar in its mode.
    virtual void hide() = 0;
    // Moves and resizes the multi-line field ("y" and "height" of `json`).
    virtual void updateBound(const std::string& json) = 0;
    // The text (and, for the fields, the colour 0xRRGGBB) of the input that is up.
    virtual void setText(const std::string& text, int32_t color) = 0;
    virtual Mode mode() const = 0;

protected:
    TextInput() = default;
};

} // namespace vorel
