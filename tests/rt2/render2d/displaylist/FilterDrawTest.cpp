// The filter programs on Mesa: colour matrix, blur and glow draws read back
// against CPU models of the shaders (with a tolerance; the glow's random
// start angle is taken over its whole range), compressed ETC1 data with an
// alpha mask, and custom programs with uniforms of each type.
#include "tests/rt2/render2d/displaylist/RendererFixture.h"

#include "rt2/render2d/displaylist/FilterTable.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace {

// The area read back is larger than anything drawn (at most 40 x 20 or 32 x 32), so tests can also
// check that the pixels outside stay empty.
constexpr int W = 100;
constexpr int H = 80;
constexpr double pi = 3.14159265358979323846;

// The filter table is reached without an instance, so each record made here is remembered by id
// and deleted in TearDown rather than left to the next test.
class FilterDrawTest : public RendererFixture {
protected:
    void TearDown() override
    {
        for (uint32_t id : m_filters)
            FilterTable::deleteFilter(id);
        RendererFixture::TearDown();
    }
    // `names` ends each uniform name with a space, and `values` follows the same order with a
    // component count before each uniform: "blur " with { 2, 5, 0 } is one uniform of two
    // components, (5, 0). A wrong count would shift the values after it.
    FilterRecord& makeFilter(int32_t type, std::string_view names, std::vector<double> values)
    {
        FilterRecord& filter = FilterTable::create(nullptr);
        m_filters.push_back(filter.id());
        filter.setFilterType(type);
        filter.setFilterData("", "", names);
        filter.setUniformValues(values);
        return filter;
    }
    // A size x size target drawn back 1:1 at the screen's top left, flipped as
    // the traversal draws targets, through `filter`.
    void drawTargetFiltered(RenderTarget& target, int size, const FilterRecord& filter)
    {
        // Target id 0 is the screen. It has to be bound before the draw, or the target would be
        // read while it is still being drawn to.
        renderer->commands().writeBindTarget(0, 0, 0);
        // Maps y to size - y: with size 32, row 0 lands at 32 and row 32 at 0.
        renderer->currentTarget()->matrix = { 1, 0, 0, -1, 0, float(size) };
        renderer->pushQuad(
            false, 0, 0, float(size), float(size), 0, 0, float(size), float(size), float(size), float(size));
        // Draws the quad pushed just above, so the two calls must stay in this order.
        renderer->commands().writeDrawRenderTargetFiltered(target.id(), 2, filter.id());
        // Resets the matrix so that later quads in the same frame are not flipped too.
        renderer->currentTarget()->matrix = {};
    }

    std::vector<uint32_t> m_filters;
};

// The matrix works on colour with the alpha divided out; the result is clamped, then multiplied by
// its new alpha. The first texel (200, 100, 50, 255) gives red 100/255 + 0.1, green 50/255, blue
// 200/255 and alpha 0.5, so (63, 25, 100, 128) is expected.
TEST_F(FilterDrawTest, ColorMatrixOnTheStraightColour)
{
    // Column-major: column j gives output channel j as dot(colour, column).
    const double matrix[16] = {
        0, 1, 0, 0, // red from green
        0, 0, 1, 0, // green from blue
        1, 0, 0, 0, // blue from red
        0, 0, 0, 0.5, // half the alpha
    };
    const double add[4] = { 0.1, 0, 0, 0 };
    // Braces make this a single element, the component count 16; parentheses would make sixteen
    // zeros.
    std::vector<double> values { 16 };
    values.insert(values.end(), std::begin(matrix), std::end(matrix));
    values.push_back(4);
    values.insert(values.end(), std::begin(add), std::end(add));
    const FilterRecord& filter = makeFilter(1, "matrix colorAdd ", values);
    // The second texel's alpha of 128 is what tests the division: at alpha 255 straight and
    // premultiplied colour are the same.
    const std::vector<uint8_t> texels { 200, 100, 50, 255, /**/ 40, 160, 240, 128 };
    const uint32_t bitmap = addImage(texels, 2, 1);
    frame([&] {
        // Without smoothing each texel fills a flat half, 20 pixels wide, so one expected colour
        // holds for the whole half.
        renderer->commands().writeSetSmoothing(bitmap, false);
        renderer->pushQuad(false, 0, 0, 2, 1, 0, 0, 40, 20, 2, 1);
        renderer->commands().writeDrawBitmapFiltered(bitmap, 2, filter.id(), 0);
    });
    auto expected = [&](int texel) {
        // Starts from the premultiplied bytes, not the original texel, so the rounding lost in
        // 8-bit storage is part of the model as well.
        const Pixel stored = premultiplied({ texels[size_t(texel) * 4], texels[size_t(texel) * 4 + 1],
            texels[size_t(texel) * 4 + 2], texels[size_t(texel) * 4 + 3] });
        const double a = stored[3] / 255.0;
        // Divides by alpha, so a texel with alpha 0 cannot be used with this model.
        const double straight[4] = { stored[0] / 255.0 / a, stored[1] / 255.0 / a, stored[2] / 255.0 / a, a };
        double out[4];
        for (int j = 0; j < 4; ++j) {
            double sum = add[j];
            for (int i = 0; i < 4; ++i)
                sum += straight[i] * matrix[4 * j + i];
            out[j] = std::clamp(sum, 0.0, 1.0);
        }
        return Pixel { int(std::lround(out[0] * out[3] * 255)), int(std::lround(out[1] * out[3] * 255)),
            int(std::lround(out[2] * out[3] * 255)), int(std::lround(out[3] * 255)) };
    };
    expectPixels(
        readBack(W, H), W, H,
        [&](float x, float y) -> std::optional<Pixel> {
            if (x > 40 || y > 20)
                return Pixel { 0, 0, 0, 0 };
            // No value means the pixel is not compared: the seam between the texels and the last
            // pixels inside the edges may fall either way.
            if (std::abs(x - 20) < 1 || x > 39 || y > 19)
                return std::nullopt;
            return expected(x < 20 ? 0 : 1);
        },
        3);
}

// White on an empty target makes all four channels equal, so the number of covered taps alone
// predicts a pixel.
TEST_F(FilterDrawTest, BlurAveragesElevenTexelsAlongItsDirection)
{
    constexpr int size = 32;
    RenderTarget target(*renderer->gl());
    target.resize(size, size);
    const uint32_t white = addImage({ 255, 255, 255, 255 }, 1, 1);
    // One texel step: blur / texture size / 5 = 1 / 32 in u.
    const FilterRecord& filter = makeFilter(2, "blur ", { 2, 5, 0 });
    frame([&] {
        renderer->commands().writeBindTarget(target.id(), size, size);
        renderer->commands().writeClearBuffers(true, false, false);
        // Full height, so the vertical flip on the way to the screen cannot change the expected
        // columns.
        quad(white, 12, 0, 4, size, 1, 1); // a stripe at columns 12 to 15
        drawTargetFiltered(target, size, filter);
    });
    expectPixels(readBack(W, H), W, H, [&](float x, float y) -> std::optional<Pixel> {
        if (x > size || y > size)
            return Pixel { 0, 0, 0, 0 };
        const int column = int(x);
        int covered = 0;
        // Column 7 taps 2 to 12 and meets the stripe once: 255 / 11 gives 23. Column 14 taps 9 to
        // 19 and meets all four stripe columns: 93. Taps beyond the target count as empty, which
        // matches its empty edge columns.
        for (int tap = column - 5; tap <= column + 5; ++tap)
            covered += tap >= 12 && tap < 16;
        const int value = int(std::lround(255.0 * covered / 11));
        return Pixel { value, value, value, value };
    });
}

// The glow shader on the CPU, for one start angle of its sampling circle and
// 12 or 13 steps (float rounding decides whether a = 2 pi is reached).
struct GlowModel {
    int size;
    // Only valid for coordinates from 0 to size - 1; sampleAlpha clamps before it calls this.
    std::function<double(int x, int y)> alphaAt; // texel alpha (colour: white, premultiplied)
    double color[3];
    // dist, blurX and blurY are in texels and are divided by size when used; angle is in radians.
    // The model is initialised by position, so the field order matters.
    double dist, angle, alpha, blurX, blurY, strength, inner, knockout, hideObject;

    // Bilinear sampling with clamped edges. Subtracting 0.5 puts texel centres on whole numbers: u
    // = 0.5 / size gives x = 0 and fx = 0, which is exactly texel 0.
    double sampleAlpha(double u, double v) const
    {
        const double x = u * size - 0.5, y = v * size - 0.5;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto at = [&](int tx, int ty) { return alphaAt(std::clamp(tx, 0, size - 1), std::clamp(ty, 0, size - 1)); };
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy)
            + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    }
    // Sums the alpha on rings around the shifted centre, then turns the covered share into an
    // outer glow and the uncovered share into an inner one, and lays both over the object. Returns
    // premultiplied channels from 0 to 255.
    std::array<double, 4> at(int px, int py, double offset, int steps) const
    {
        // The sampling centre moves by dist along angle: with dist 1 and angle 0, pixel 23 samples
        // around texel 22.
        const double u = (px + 0.5) / size - dist * std::cos(angle) / size;
        const double v = (py + 0.5) / size - dist * std::sin(angle) / size;
        const double stepX = blurX / size / 7, stepY = blurY / size / 7;
        double total = 0, maxTotal = 0;
        for (int k = 0; k < steps; ++k) {
            // A thirteenth step lands on 2 pi and samples the first direction again, so that
            // direction counts twice.
            const double a = k * 2 * pi / 12;
            for (int i = 1; i <= 7; ++i) {
                // Texture v runs up the screen (targets are drawn flipped):
                // the circle is walked the other way round on screen.
                total += (7 - i)
                    * sampleAlpha(u + i * stepX * std::cos(a + offset), v - i * stepY * std::sin(a + offset));
                // The weights fall from 6 to 0, 21 for one direction; dividing by their sum keeps
                // the covered share between 0 and 1 for either step count.
                maxTotal += 7 - i;
            }
        }
        // The lower limit avoids 0 / 0 on an empty texel, whose colour then comes out as 0.
        double ownA = std::max(alphaAt(px, py), 0.0001);
        const double ownRgb = alphaAt(px, py) / ownA; // white
        // With hideObject 0 the last factor is 1 - ownA, so the outer glow vanishes beneath an
        // opaque object.
        const double outer
            = total / maxTotal * strength * alpha * (1 - inner) * std::max(std::min(hideObject, knockout), 1 - ownA);
        const double innerGlow = (maxTotal - total) / maxTotal * strength * alpha * inner * ownA;
        // Knockout 0 or hideObject 1 removes the object, but the limit keeps the two divisors
        // below above zero.
        ownA = std::max(ownA * knockout * (1 - hideObject), 0.0001);
        const double result = std::min(ownA + outer + innerGlow, 1.0);
        std::array<double, 4> out {};
        for (int c = 0; c < 3; ++c) {
            const double mix1 = ownRgb + (color[c] - ownRgb) * (innerGlow / (innerGlow + ownA));
            const double mix2 = mix1 + (color[c] - mix1) * (outer / (innerGlow + ownA + outer));
            out[size_t(c)] = mix2 * result * 255;
        }
        out[3] = result * 255;
        return out;
    }
};

TEST_F(FilterDrawTest, GlowMatchesItsModelOverEveryStartAngle)
{
    constexpr int size = 32;
    RenderTarget target(*renderer->gl());
    target.resize(size, size);
    const uint32_t white = addImage({ 255, 255, 255, 255 }, 1, 1);
    // An outer red glow of radius 4 around an opaque square, moved 1 pixel
    // left; knockout 1 keeps the object.
    const FilterRecord& filter = makeFilter(3, "dist angle color alpha blurX blurY strength inner knockout hideObject ",
        { 1, 1, 1, 0, 4, 1, 0, 0, 1, 1, 1, 1, 4, 1, 4, 1, 1, 1, 0, 1, 1, 1, 0 });
    frame([&] {
        renderer->commands().writeBindTarget(target.id(), size, size);
        renderer->commands().writeClearBuffers(true, false, false);
        quad(white, 10, 10, 12, 12, 1, 1);
        drawTargetFiltered(target, size, filter);
    });
    // These numbers repeat the uniforms given to the filter above and must change together with
    // them.
    GlowModel model { size, [](int x, int y) { return x >= 10 && x < 22 && y >= 10 && y < 22 ? 1.0 : 0.0; },
        { 1, 0, 0 }, 1, 0, 1, 4, 4, 1, 0, 1, 0 };
    const std::vector<uint8_t> pixels = readBack(W, H);
    int mismatches = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::array<double, 4> low, high;
            low.fill(1e9);
            high.fill(-1e9);
            // Twelve even steps repeat after a shift of one step, so start angles from 0 to 2 pi /
            // 12 cover the circle. Each channel's lowest and highest value become its allowed
            // range.
            for (int k = 0; k <= 96; ++k)
                for (int steps : { 12, 13 }) {
                    const auto value = model.at(x, y, k * (2 * pi / 12) / 96, steps);
                    for (size_t c = 0; c < 4; ++c) {
                        low[c] = std::min(low[c], value[c]);
                        high[c] = std::max(high[c], value[c]);
                    }
                }
            const Pixel got = RendererFixture::at(pixels, W, x, y);
            for (size_t c = 0; c < 4; ++c)
                if ((got[c] < low[c] - 4 || got[c] > high[c] + 4) && mismatches++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << got[c] << " outside ["
                                  << low[c] << ", " << high[c] << "]";
        }
    EXPECT_EQ(mismatches, 0);
    // Inside the square the object shows; far outside nothing glows.
    EXPECT_EQ(RendererFixture::at(pixels, W, 16, 16), (Pixel { 255, 255, 255, 255 }));
    EXPECT_EQ(RendererFixture::at(pixels, W, 2, 2), (Pixel { 0, 0, 0, 0 }));
    EXPECT_GT(RendererFixture::at(pixels, W, 23, 16)[0], 40) << "a red glow next to the square";
}

// One 4 x 4 ETC1 block in individual mode: both halves the base colour
// (4 bits a channel), codeword 0, every pixel index 0 (modifier +2).
std::vector<uint8_t> etc1Block(int r4, int g4, int b4)
{
    // The zero in the fourth byte also keeps the block in individual mode; in differential mode
    // the first three bytes would be read as a base and an offset.
    return { uint8_t(r4 << 4 | r4), uint8_t(g4 << 4 | g4), uint8_t(b4 << 4 | b4), 0, 0, 0, 0, 0 };
}

TEST_F(FilterDrawTest, Etc1WithAlphaMask)
{
    LogCapture capture;
    const std::vector<uint8_t> block = etc1Block(0xF, 0x0, 0x8);
    // Four bits widen by repetition, then the modifier adds 2: 0xF gives 255 and stays there, 0
    // gives 2, and 0x8 gives 0x88 + 2 = 138.
    const Pixel base { 255, 2, 0x88 + 2, 255 };
    // The mask's red channel is the alpha; 0 is discarded.
    std::vector<uint8_t> mask;
    const int maskAlpha[4] = { 255, 128, 64, 0 };
    // All rows are equal, so the alpha depends on the column alone and reading one row is enough.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            mask.insert(mask.end(), { uint8_t(maskAlpha[x]), 0, 0, 255 });
    const uint32_t maskId = addImage(mask, 4, 4);
    BitmapDataRecord& etc = addBitmapData();
    etc.addCompressTextureData(block.data(), block.size(), 4, 4, 0, GL_ETC1_RGB8_OES);
    etc.setSource(3, int32_t(maskId));
    BitmapDataRecord& pvrtc = addBitmapData();
    const std::vector<uint8_t> pvrtcBytes(32, 0xFF); // 4 x 4 at 4 bits a pixel, the 8 x 8 minimum
    pvrtc.addCompressTextureData(pvrtcBytes.data(), pvrtcBytes.size(), 4, 4, 0, 0x8C02);
    const uint32_t background = addImage({ 0, 0, 255, 255 }, 1, 1);

    frame([&] {
        quad(background, 0, 0, 40, 10, 1, 1);
        quad(etc.id(), 0, 0, 4, 4, 4, 4); // 1:1, texel centres
        quad(pvrtc.id(), 10, 0, 4, 4, 4, 4);
    });
    EXPECT_FALSE(etc.compressed()) << "the bytes are freed once uploaded";
    ASSERT_TRUE(etc.texture());
    EXPECT_TRUE(etc.texture()->source()) << "the mask's texture is the alpha mask";
    EXPECT_FALSE(pvrtc.texture()) << "Mesa has no PVRTC: the data gives no texture";
    EXPECT_NE(capture.text().find("not supported here"), std::string::npos);

    const std::vector<uint8_t> pixels = readBack(W, H);
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(testing::Message() << "column " << x);
        const int a = maskAlpha[x];
        Pixel expected { 0, 0, 255, 255 }; // discarded: the background stays
        if (a) {
            // The source is premultiplied, then laid over blue. At alpha 128 it is (128, 1, 69,
            // 128), and 127 of the blue and alpha below remain: (128, 1, 196, 255).
            const Pixel source { base[0] * a / 255, base[1] * a / 255, base[2] * a / 255, a };
            for (size_t c = 0; c < 4; ++c)
                expected[c] = source[c] + int(std::lround(expected[c] * (255 - a) / 255.0));
        }
        const Pixel got = RendererFixture::at(pixels, W, x, 1);
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], expected[c], 3) << "channel " << c;
    }
    EXPECT_EQ(RendererFixture::at(pixels, W, 12, 1), (Pixel { 0, 0, 255, 255 })) << "PVRTC draws nothing";

    // Two compressed records naming each other as masks: the lookup ends.
    BitmapDataRecord& first = addBitmapData();
    // `first` is still used after this call, so the test relies on records staying in place as
    // others are added.
    BitmapDataRecord& second = addBitmapData();
    first.addCompressTextureData(block.data(), block.size(), 4, 4, 0, GL_ETC1_RGB8_OES);
    second.addCompressTextureData(block.data(), block.size(), 4, 4, 0, GL_ETC1_RGB8_OES);
    first.setSource(3, int32_t(second.id()));
    second.setSource(3, int32_t(first.id()));
    // Only `first` is drawn; `second` gets its texture by being looked up as the mask.
    frame([&] { quad(first.id(), 20, 0, 4, 4, 4, 4); });
    ASSERT_TRUE(first.texture());
    ASSERT_TRUE(second.texture());
    EXPECT_EQ(first.texture()->source(), second.texture().get());
}

} // namespace
