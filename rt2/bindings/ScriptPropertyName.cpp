// The interned names live in one array made on first use, so that a binding that
// runs before the engine's set-up still finds them.
#include "rt2/bindings/ScriptPropertyName.h"

#include <array>

namespace vorel {

namespace {

bool s_made = false;

const std::array<JSStringRef, ScriptPropertyName::count>& names()
{
    static const std::array<JSStringRef, ScriptPropertyName::count> strings = [] {
        static constexpr const char* texts[] = { "", "name", "prototype", "length", "type", "size", "index", "x", "y",
            "width", "height", "left", "right", "top", "bottom", "rangeMin", "rangeMax", "precision", "onOpen",
            "onSuccess", "onError", "onMsg", "onClose" };
        static_assert(std::size(texts) == ScriptPropertyName::count);
        std::array<JSStringRef, ScriptPropertyName::count> made {};
        for (int32_t i = 0; i < ScriptPropertyName::count; ++i)
            made[i] = JSStringCreateWithUTF8CString(texts[i]); // never released: they serve the whole process
        s_made = true;
        return made;
    }();
    return strings;
}

} // namespace

void ScriptPropertyName::createAll()
{
    names();
}

bool ScriptPropertyName::exist()
{
    return s_made;
}

JSStringRef ScriptPropertyName::get(int32_t id)
{
    if (id < 0 || id >= count)
        return nullptr;
    return names()[id];
}

} // namespace vorel
