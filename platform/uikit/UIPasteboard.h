// UIPasteboard: the general pasteboard. Headless it is an in-process store;
// with a window the SDL clipboard takes its place (SDLPasteboard).
// REQUIRES: main thread only.
#pragma once

#include <optional>
#include <string>

namespace vorel {

class UIPasteboard {
public:
    virtual ~UIPasteboard() = default;

    // The in-process store until setGeneral() names another.
    static UIPasteboard& generalPasteboard();
    // `pasteboard` (borrowed, null: the in-process store) becomes the general one.
    static void setGeneral(UIPasteboard* pasteboard);

    virtual bool hasStrings() const { return m_string.has_value(); }
    // The text held; none when the pasteboard holds no text.
    virtual std::optional<std::string> string() const { return m_string; }
    virtual void setString(const std::string& text) { m_string = text; }

private:
    std::optional<std::string> m_string;
};

} // namespace vorel
