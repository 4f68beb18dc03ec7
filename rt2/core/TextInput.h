// TextInput: the native text input, a member of the runtime context that scripts
// also reach (as vorel_native.textInput). The input views come with the input
// support; until then the context holds an input that does nothing.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"

#include <cstdint>

namespace vorel {

class TextInput : public CoreObject {
public:
    enum class Mode : int32_t { None = 0, SingleLine = 1, MultiLine = 2, KeyboardBar = 3 };

    // Makes the input views on the root view (the context's init).
    virtual void create() = 0;
    // Ends editing, or removes the keyboard bar in its mode.
    virtual void hide() = 0;
    virtual Mode mode() const = 0;

protected:
    TextInput() = default;
};

} // namespace vorel
