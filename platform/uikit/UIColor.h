// UIColor: a colour as red, green, blue and alpha, each from 0 to 1, alpha
// not premultiplied. A colour made without values is clear, as a colour
// nobody chose shows nothing; one made of three values is opaque.
#pragma once

namespace vorel {

struct UIColor {
    float red { 0 };
    float green { 0 };
    float blue { 0 };
    float alpha { 0 };

    constexpr UIColor() = default;
    constexpr UIColor(float redValue, float greenValue, float blueValue, float alphaValue = 1)
        : red(redValue)
        , green(greenValue)
        , blue(blueValue)
        , alpha(alphaValue)
    {
    }
    bool operator==(const UIColor&) const = default;

    static UIColor clearColor() { return { 0, 0, 0, 0 }; }
    static UIColor whiteColor() { return { 1, 1, 1, 1 }; }
    static UIColor blackColor() { return { 0, 0, 0, 1 }; }
    static UIColor grayColor() { return { 0.5f, 0.5f, 0.5f, 1 }; }
    // 0 to 255 a channel.
    static UIColor rgb(int red, int green, int blue, float alpha = 1)
    {
        return { float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, alpha };
    }
    UIColor withAlpha(float value) const { return { red, green, blue, value }; }
};

} // namespace vorel
