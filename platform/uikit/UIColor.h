// UIColor: a colour as red, green, blue and alpha, each from 0 to 1, alpha
// not premultiplied.
#pragma once

namespace vorel {

struct UIColor {
    float red { 0 };
    float green { 0 };
    float blue { 0 };
    float alpha { 1 };
    bool operator==(const UIColor&) const = default;
};

} // namespace vorel
