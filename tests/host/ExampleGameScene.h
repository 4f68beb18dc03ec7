// What the bundled example game (examples/gem-catcher) shows, told by colours
// that only one of its layers draws: the sprite sheet's ship and gem, the
// score text and the WebGL layer's exhaust particles. The sprites are drawn
// at whole pixels and unscaled, the text and particles are opaque inside, so
// those colours arrive exactly.
#pragma once

#include "tests/support/HostRun.h"

#include <array>
#include <gtest/gtest.h>

namespace vorel::test {

using Rgb = std::array<uint8_t, 3>;

inline constexpr Rgb exampleBackground { 11, 16, 48 };
inline constexpr Rgb exampleText { 255, 230, 80 };
inline constexpr Rgb exampleShip { 60, 200, 255 };
inline constexpr Rgb exampleGem { 80, 255, 170 };
inline constexpr Rgb exampleExhaust { 255, 96, 32 };

// Pixels of exactly `colour` in the rows from `top` to `bottom` (inclusive).
inline int pixelsOfColour(const Screenshot& image, Rgb colour, int top, int bottom)
{
    int count = 0;
    for (int row = std::max(top, 0); row <= std::min(bottom, image.height - 1); ++row) {
        for (int column = 0; column < image.width; ++column) {
            const uint8_t* pixel = &image.pixels[(size_t(row) * image.width + column) * 4];
            count += std::equal(colour.begin(), colour.end(), pixel) ? 1 : 0;
        }
    }
    return count;
}

// The score text along the top and nowhere else, the ship sprite over the
// bottom rows with the WebGL exhaust below it, and gems falling.
inline void expectTheExampleScene(const Screenshot& image)
{
    const int last = image.height - 1;
    const int text = pixelsOfColour(image, exampleText, 0, 50);
    EXPECT_GT(text, 150) << "the score and best score in text";
    EXPECT_EQ(text, pixelsOfColour(image, exampleText, 0, last)) << "text colour below the score";
    EXPECT_GT(pixelsOfColour(image, exampleShip, last - 80, last - 40), 80) << "the ship sprite";
    EXPECT_GT(pixelsOfColour(image, exampleGem, 0, last), 40) << "gem sprites";
    EXPECT_GT(pixelsOfColour(image, exampleExhaust, last - 50, last), 15) << "the WebGL exhaust under the ship";
    EXPECT_GT(pixelsOfColour(image, exampleBackground, 0, last), image.width * image.height / 2)
        << "the game's background";
}

} // namespace vorel::test
