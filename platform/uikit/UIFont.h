// UIFont: a font as views ask for it: a family, a size in points and a
// weight. The glyphs come from the shared CTFontManager.
// REQUIRES: main thread only.
#pragma once

#include <memory>
#include <string>

namespace vorel {

class CTFont;

struct UIFont {
    std::string familyName;
    float pointSize { 17 };
    bool bold { false };

    static UIFont systemFontOfSize(float size);
    static UIFont boldSystemFontOfSize(float size);

    // The font at `scale` pixels per point (1: measured in points); null
    // when the system has no fonts. The font lives while the shared manager
    // does (the whole process).
    std::shared_ptr<CTFont> ctFont(float scale = 1) const;
    // The height of one line in points (ascent, descent and leading); 1.2
    // times the size when the system has no fonts.
    float lineHeight() const;

    bool operator==(const UIFont&) const = default;
};

} // namespace vorel
