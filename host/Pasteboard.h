// Pasteboard: the general pasteboard the game copies text to ("@onCopy"). It
// holds the text for the host until the views bring the system clipboard.
// REQUIRES: main thread only.
#pragma once

#include <string>

namespace vorel {

class Pasteboard {
public:
    void setString(std::string text) { m_string = std::move(text); }
    const std::string& string() const { return m_string; }

private:
    std::string m_string;
};

} // namespace vorel
