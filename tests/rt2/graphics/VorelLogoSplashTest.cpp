/*
 * Draws a plain game frame, lets the splash draw over it and reads the screen back to compare
 * chosen logo texels with the expected colours. The expected values are computed here from the
 * decoded logo, the quad's geometry and the premultiplied blend, independently of the splash's own
 * drawing. The tests follow the splash through its start, a pause and resume, and its release of
 * GL objects, steered by the vorel.logo option. State set through GLStateCache has to match both
 * its record and GL itself afterwards, so helpers that call GL directly put back what they change.
 */
#include "rt2/graphics/VorelLogoSplash.h"
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/DrawingBuffer.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/VorelLogoData.h"
#include "rt2/graphics/iOSGLContext.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace {

// The quad's aspect and the texel positions are computed from these two numbers, so they must
// equal the size the embedded image decodes to; LogoDecodesToItsSize checks that.
constexpr int logoWidth = 539;
constexpr int logoHeight = 259;
constexpr Rgba gameColour { 0, 200, 0, 255 };
// Alpha is 0 as well, which tells a screen cleared by the splash from the opaque game frame and
// lets a test find the logo by its alpha.
constexpr Rgba cleared { 0, 0, 0, 0 };

// Texels inside uniform parts of the logo, so that filtering cannot blur them:
// the badge left of the "v", and the middle and the top of the "l" stem (which
// a logo upside down or mirrored would not show there).
struct LogoPoint {
    const char* name;
    int x, y;
};
constexpr LogoPoint badgePoint { "badge", 25, 129 };
constexpr LogoPoint letterPoint { "letter", 485, 130 };
// In a logo drawn upside down this point would show row 259 - 1 - 62 = 196 instead.
constexpr LogoPoint ascenderPoint { "ascender", 485, 62 };

// The embedded logo as the splash uploads it: RGBA, premultiplied, row 0 at the top.
struct DecodedLogo {
    int32_t width { 0 };
    int32_t height { 0 };
    ImagePixelBlock pixels;

    // Coordinates are not checked, so they must lie inside the decoded image and the pixels must
    // not be null. Texel (25, 129) starts at byte (129 x 539 + 25) x 4 = 278,224.
    Rgba texel(int x, int y) const
    {
        const uint8_t* p = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return { p[0], p[1], p[2], p[3] };
    }
};

DecodedLogo decodeLogo()
{
    DecodedLogo logo;
    const std::span<const uint8_t> png = vorelLogoPng();
    // The decoder fills in width and height. The pixels are null if decoding fails, which
    // LogoDecodesToItsSize asserts against.
    logo.pixels = decodeImageData(png.data(), png.size(), logo.width, logo.height, GL_UNSIGNED_BYTE, 4, true, false);
    return logo;
}

// The logo quad in normalised device coordinates: bottom-left corner and size.
struct Quad {
    float x0, y0, w, h;
};

// The centred quad for a screen of width x height pixels: 0.6 of the shorter
// side wide, with the logo's aspect ratio kept on screen.
Quad centredQuad(int width, int height)
{
    // Device coordinates span 2 units, so a width of 0.6 covers 0.3 of the pixels: 180 on a 600 x
    // 800 screen. In landscape the factor height / width ties the size to the height instead, and
    // 800 x 400 gives 0.3, or 120 pixels.
    const float w = width < height ? 0.6f : 0.6f * float(height) / float(width);
    // One unit is a different number of pixels across and down, hence the factor width / height.
    // On 600 x 800 this gives 259 x 0.6 / 539 x 0.75 = 0.216, about 86.5 pixels, and 180 / 86.5 is
    // the logo's own 539 / 259.
    const float h = (float(logoHeight) * w / float(logoWidth)) * float(width) / float(height);
    return { -w / 2, -h / 2, w, h };
}

// Alpha is compared like the colours, and a difference equal to the tolerance still passes.
bool near(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return false;
    }
    return true;
}

std::string describe(const Rgba& c)
{
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ","
        + std::to_string(c[3]) + ")";
}

Rgba scaled(const Rgba& c, float factor)
{
    Rgba out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = uint8_t(std::lround(std::clamp(float(c[i]) * factor, 0.0f, 255.0f)));
    return out;
}

// Premultiplied "over": source + destination x (1 - source alpha).
Rgba over(const Rgba& source, const Rgba& destination)
{
    // For an opaque logo texel at opacity 0.25 the source alpha is 64, so the game's green of 200
    // still contributes 200 x (1 - 64 / 255), about 150. The minimum stops a sum past 255 from
    // wrapping in the byte.
    Rgba out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = uint8_t(std::lround(
            std::min(255.0f, float(source[i]) + float(destination[i]) * (1.0f - float(source[3]) / 255.0f))));
    return out;
}

// Unlike ScreenContextFixture this one can change its screen size during a test, so the drawable
// is held by pointer and replaced together with the context.
class VorelLogoSplashTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The options are reached through static functions and outlive a test, so they are cleared
        // both before and after it.
        RuntimeOptions::clear();
        useScreen(600, 800);
    }
    void TearDown() override
    {
        m_screen = nullptr;
        ScreenMetrics::reset(nullptr);
        RuntimeOptions::clear();
    }

    void useScreen(int width, int height)
    {
        // The old context goes first because it is attached to the old drawable, which the next
        // line destroys.
        m_screen = nullptr;
        m_drawable = std::make_unique<HeadlessDrawable>(width, height);
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(float(width), float(height), 1);
        m_screen = iOSGLContext::create();
        ASSERT_TRUE(m_screen) << "no OpenGL ES 2 context: is Mesa (libegl-mesa0, libgl1-mesa-dri) installed?";
        ASSERT_TRUE(m_screen->attachDrawableStorage(*m_drawable));
        m_width = width;
        m_height = height;
        // Binding and viewport are set through the cache so that its record starts out matching
        // GL; readFrame later restores the framebuffer from that record.
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
        GLStateCache::viewport(0, 0, width, height);
    }

    // A null option sets nothing and leaves an earlier value in place, so a test of an absent
    // option has to clear the options first. The value is set before the splash is made.
    std::unique_ptr<VorelLogoSplash> makeSplash(const char* option)
    {
        if (option)
            RuntimeOptions::set("vorel.logo", option);
        return std::make_unique<VorelLogoSplash>(m_screen.get());
    }

    // The game's frame: the whole screen in one colour, drawn through the record.
    void drawGameFrame()
    {
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
        GLStateCache::clearColor(gameColour[0] / 255.0f, gameColour[1] / 255.0f, gameColour[2] / 255.0f, 1);
        // A clear covers the whole framebuffer whatever the viewport is, so the frame is uniform.
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Reads the default framebuffer; pixel() then gives x from the left, y from the top.
    void readFrame()
    {
        // Zeroing the buffer keeps pixels of the previous frame from passing for this one if the
        // read fails.
        m_frame.assign(size_t(m_width) * size_t(m_height) * 4, 0);
        // This bind goes past the cache, whose record therefore still names the framebuffer in use
        // before; the last line binds that one again, so reading leaves no trace in the state
        // under test.
        glBindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
        // RGBA rows are a multiple of 4 bytes, so GL's default pack alignment adds no padding and
        // pixel() can compute offsets from the width alone.
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_frame.data());
        glBindFramebuffer(GL_FRAMEBUFFER, m_screen->stateCache().record().framebuffer);
    }
    Rgba pixel(int x, int y) const
    {
        // glReadPixels delivers the bottom row first, so on an 800-pixel screen y = 0 is row 799
        // of the buffer.
        const size_t offset = (size_t(m_height - 1 - y) * size_t(m_width) + size_t(x)) * 4;
        return { m_frame[offset], m_frame[offset + 1], m_frame[offset + 2], m_frame[offset + 3] };
    }

    // The screen pixel (from the top) that shows logo texel (x, y) of `quad`.
    std::pair<int, int> screenPixelOf(const Quad& quad, const LogoPoint& point) const
    {
        // The half steps aim at the texel's centre. For the letter point (485, 130) in the centred
        // quad on 600 x 800, u = 485.5 / 539 = 0.901, which gives x = 0.240 in device coordinates
        // and pixel 372; the same steps down give row 400.
        const float u = (float(point.x) + 0.5f) / float(logoWidth);
        const float t = (float(point.y) + 0.5f) / float(logoHeight);
        const float ndcX = quad.x0 + u * quad.w;
        // Texel rows count from the top while device y grows upwards, hence 1 - t here and 1 -
        // ndcY below.
        const float ndcY = quad.y0 + (1 - t) * quad.h;
        return { int((ndcX + 1) / 2 * float(m_width)), int((1 - ndcY) / 2 * float(m_height)) };
    }

    // Checks that the logo shows at `alpha` over `behind` (premultiplied "over"
    // when blending is `premultipliedOver`, else the logo replaces it).
    void expectLogo(const Quad& quad, float alpha, std::optional<Rgba> behind)
    {
        for (const LogoPoint& point : { badgePoint, letterPoint, ascenderPoint }) {
            const auto [x, y] = screenPixelOf(quad, point);
            // The texel is faded first and blended afterwards, in that order, because the blend
            // needs the faded alpha. At opacity 0 the expected colour is then simply what lies
            // behind, or transparent black on a cleared screen.
            const Rgba logo = scaled(m_logo.texel(point.x, point.y), std::max(alpha, 0.0f));
            const Rgba expected = behind ? over(logo, *behind) : logo;
            EXPECT_TRUE(near(pixel(x, y), expected, 3)) << point.name << " at " << x << "," << y << ": "
                                                        << describe(pixel(x, y)) << " expected " << describe(expected);
        }
    }

    // Declared before the screen, so it is destroyed after the context that may point to it.
    TestOwner m_owner;
    // Must stay above m_screen: members are destroyed in reverse order, and the context has to go
    // before the drawable it is attached to.
    std::unique_ptr<HeadlessDrawable> m_drawable;
    std::unique_ptr<iOSGLContext> m_screen;
    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint8_t> m_frame;
    // Decoded when the fixture is constructed, before SetUp runs and so before this test's GL
    // context exists.
    DecodedLogo m_logo { decodeLogo() };
};

} // namespace

TEST_F(VorelLogoSplashTest, LogoDecodesToItsSize)
{
    ASSERT_TRUE(m_logo.pixels);
    EXPECT_EQ(m_logo.width, logoWidth);
    EXPECT_EQ(m_logo.height, logoHeight);
    // What the other tests rely on: a badge reaching the image's edges between
    // its rounded corners, and the sample points on uniform opaque parts.
    EXPECT_EQ(m_logo.texel(0, 0)[3], 0) << "rounded corner";
    // QuadIsCentredAndKeepsTheLogoAspect finds the logo by its first and last pixels with alpha
    // along the middle row, so the image must be opaque right up to both sides there.
    EXPECT_EQ(m_logo.texel(0, logoHeight / 2)[3], 255);
    EXPECT_EQ(m_logo.texel(logoWidth - 1, logoHeight / 2)[3], 255);
    for (const LogoPoint& point : { badgePoint, letterPoint, ascenderPoint }) {
        SCOPED_TRACE(point.name);
        const Rgba centre = m_logo.texel(point.x, point.y);
        EXPECT_EQ(centre[3], 255);
        // A 13 x 13 square around the point must have one colour. On the 600-pixel screen 539
        // texels share 180 pixels, about 3 texels to a pixel, so a filtered sample at the point
        // stays well inside the square.
        for (int dy = -6; dy <= 6; ++dy) {
            for (int dx = -6; dx <= 6; ++dx)
                ASSERT_EQ(m_logo.texel(point.x + dx, point.y + dy), centre) << dx << "," << dy;
        }
    }
    // If badge and letter had the same colour, a logo without its letters would pass expectLogo.
    EXPECT_NE(m_logo.texel(badgePoint.x, badgePoint.y), m_logo.texel(letterPoint.x, letterPoint.y));
}

// One step of the start: the game's frame, then the splash's draw.
struct StartStep {
    // The flag takes effect before the draw, so the same step's dt already counts towards the
    // fade: running with 0.25 gives opacity 0.75, not 1.
    bool running; // the game's first frame: showRunningStep before the draw
    float dt;
    float alpha; // the logo's opacity after the draw
    bool drawn; // false: the splash has stopped and leaves the game's frame alone
};

// The fade-out lasts one second and begins at the later of time 2 and the first running step. In
// the first timeline running comes after the hold, so the fade starts anew at full opacity. In the
// second it comes at time 1.5, so the logo stays whole until 2 and is at 0.5 by 2.5.
TEST_F(VorelLogoSplashTest, FadesInHoldsAndFadesOutOnAClearedScreen)
{
    struct {
        const char* name;
        std::vector<StartStep> steps;
    } timelines[] = {
        { "running after the hold",
            {
                { false, 0.25f, 0.25f, true }, // fading in: opacity = time
                { false, 0.5f, 0.75f, true },
                { false, 0.25f, 1.0f, true }, // time 1
                { false, 0.5f, 1.0f, true }, // held
                { false, 0.5f, 1.0f, true }, // time 2, still held
                { false, 0.5f, 0.0f, true }, // not running yet: gone, the screen still cleared
                { false, 0.5f, 0.0f, true },
                { true, 0.25f, 0.75f, true }, // running: back at full opacity, fading out
                { false, 0.5f, 0.25f, true },
                { false, 0.25f, 0.0f, true },
                { false, 0.25f, 0.0f, false }, // faded out: stopped for good
                { false, 0.25f, 0.0f, false },
            } },
        { "running during the hold",
            {
                { false, 1.0f, 1.0f, true },
                { true, 0.5f, 1.0f, true }, // time 1.5: the hold goes on
                { false, 0.5f, 1.0f, true }, // time 2
                { false, 0.5f, 0.5f, true }, // the fade starts from time 2
                { false, 0.5f, 0.0f, true },
                { false, 0.5f, 0.0f, false },
            } },
    };
    const Quad quad = centredQuad(m_width, m_height);
    // Taken before either timeline, so one comparison at the end covers all the splash's draws.
    const uint32_t drawsBefore = GLStateCache::drawCallCount();
    for (const auto& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        // Each timeline needs a new splash, as one that has faded out does not start again.
        auto splash = makeSplash("1");
        float time = 0;
        for (const StartStep& step : timeline.steps) {
            // Only labels failures; the splash adds up the dt values itself.
            time += step.dt;
            SCOPED_TRACE(testing::Message() << "time " << time);
            drawGameFrame();
            if (step.running)
                splash->showRunningStep();
            splash->draw(step.dt);
            readFrame();
            if (step.drawn) {
                expectLogo(quad, step.alpha, std::nullopt);
                // The game has just painted the whole screen, so a transparent corner shows that
                // the splash cleared it, which it goes on doing at opacity 0 until the game runs.
                EXPECT_EQ(pixel(0, 0), cleared);
                EXPECT_EQ(pixel(m_width - 1, m_height / 2), cleared);
                EXPECT_TRUE(splash->holdsGLObjects());
            } else {
                const auto [x, y] = screenPixelOf(quad, letterPoint);
                EXPECT_EQ(pixel(x, y), gameColour);
                EXPECT_EQ(pixel(0, 0), gameColour);
                EXPECT_FALSE(splash->holdsGLObjects()) << "released without bit 1";
            }
        }
    }
    EXPECT_EQ(GLStateCache::drawCallCount(), drawsBefore) << "the splash's draws are not the game's";
}

// The option's bit 0 asks for the logo at the start and bit 1 for showing it again after a pause.
// With only bit 0 set, resuming drops the GL objects but keeps the elapsed time, and the next draw
// makes the objects again.
TEST_F(VorelLogoSplashTest, ResumeWithoutBit1ReleasesAndGoesOnWithTheStart)
{
    auto splash = makeSplash("1");
    const Quad quad = centredQuad(m_width, m_height);
    drawGameFrame();
    splash->draw(0.5f);
    ASSERT_TRUE(splash->holdsGLObjects());
    splash->pause();
    splash->resume();
    EXPECT_FALSE(splash->holdsGLObjects());

    drawGameFrame();
    splash->draw(0.25f);
    readFrame();
    // 0.5 before the pause and 0.25 after it give opacity 0.75, so the pause neither reset the
    // time nor added to it.
    expectLogo(quad, 0.75f, std::nullopt);
    // A logo in the corner would cover this pixel, being 180 pixels wide and about 86 high on this
    // screen.
    EXPECT_EQ(pixel(20, m_height - 20), cleared) << "centred on the cleared screen, not in the corner";
}

TEST_F(VorelLogoSplashTest, QuadIsCentredAndKeepsTheLogoAspect)
{
    struct {
        int width, height;
        double quadWidth, quadHeight; // in normalised device coordinates
    } cases[] = {
        { 1125, 2436, 0.6, 0.1332 }, // portrait: 0.6 of the width
        { 800, 400, 0.3, 0.2883 }, // landscape: 0.6 of the height
        { 500, 500, 0.6, 0.2883 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // The splash holds a pointer to the screen context, so the screen is replaced first. The
        // splash of the previous case is already gone, since it lives only inside the loop body.
        useScreen(c.width, c.height);
        auto splash = makeSplash("1");
        drawGameFrame();
        splash->draw(1.0f); // full opacity
        readFrame();

        // The badge fills the logo to its edges along the middle row and column.
        int left = c.width, right = -1, top = c.height, bottom = -1;
        // The limits start crossed over, so if no logo is drawn the width comes out negative and
        // the size checks fail. Any alpha above 0 belongs to the logo because the splash cleared
        // the rest.
        for (int x = 0; x < c.width; ++x) {
            if (pixel(x, c.height / 2)[3] > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        for (int y = 0; y < c.height; ++y) {
            if (pixel(c.width / 2, y)[3] > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // Half the device width times the pixels is the expected size: 0.6 / 2 x 1125 = 337.5. The
        // tolerance leaves room for edges that fall between pixels.
        EXPECT_NEAR(right - left + 1, c.quadWidth / 2 * c.width, 1.5);
        EXPECT_NEAR(bottom - top + 1, c.quadHeight / 2 * c.height, 1.5);
        // Equal margins on both sides mean the logo is centred; one pixel of difference is allowed
        // for rounding.
        EXPECT_NEAR(left, c.width - 1 - right, 1) << "centred across";
        EXPECT_NEAR(top, c.height - 1 - bottom, 1) << "centred down";
    }
}

TEST_F(VorelLogoSplashTest, DrawsNothingWithoutTheStartBit)
{
    struct {
        const char* option; // null: absent
        bool afterPause; // bit 1: a pause and resume re-shows it
    } cases[] = {
        { nullptr, false },
        { "0", false },
        { "none", false },
        { "2", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "absent");
        // The options outlive an iteration, so an earlier case's value would otherwise still be
        // set for this one.
        RuntimeOptions::clear();
        auto splash = makeSplash(c.option);
        for (int frame = 0; frame < 4; ++frame) {
            drawGameFrame();
            // Reporting the running game halfway checks that this does not start a logo either,
            // with two frames before it and two from it on.
            if (frame == 2)
                splash->showRunningStep();
            splash->draw(0.5f);
            readFrame();
            // The three pixels tell the possible mistakes apart: the first changes if the screen
            // is cleared, the second with a centred logo and the third with one in the bottom-left
            // corner.
            for (const auto& [x, y] : { std::pair { 0, 0 }, { m_width / 2, m_height / 2 }, { 20, m_height - 20 } })
                ASSERT_EQ(pixel(x, y), gameColour) << "frame " << frame << " at " << x << "," << y;
            EXPECT_FALSE(splash->holdsGLObjects());
        }
        splash->pause();
        splash->resume();
        drawGameFrame();
        splash->draw(0.25f);
        readFrame();
        // After 0.25 seconds a logo shown again is still at opacity 0.75, so with bit 1 the pixel
        // must differ from the game's colour and without it must be untouched.
        EXPECT_EQ(pixel(20, m_height - 20) != gameColour, c.afterPause) << "the bottom-left corner";
        EXPECT_EQ(splash->holdsGLObjects(), c.afterPause);
    }
}

TEST_F(VorelLogoSplashTest, ReshowsInTheCornerOverTheGameFrame)
{
    // The game's frame comes through the drawing buffer, which culls back faces,
    // and the game blends premultiplied colours.
    constexpr uint8_t green[4] = { gameColour[0], gameColour[1], gameColour[2], gameColour[3] };
    // A single green texel, stretched over the whole screen, stands for the game's picture.
    GLTexture gameTexture = GLTexture::generate();
    GLStateCache::bindTexture(GL_TEXTURE_2D, gameTexture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    m_screen->setOwner(&m_owner);
    auto presentGameFrame = [&] {
        m_screen->setDrawingBufferInUse(false);
        m_screen->drawingBuffer(gameTexture.get(), 1, 1, true);
        m_screen->present();
        // Blending is turned on after presenting, so the splash meets it as a game would leave it
        // and still has to give the results expected below.
        GLStateCache::enable(GL_BLEND);
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
    const Quad centred = centredQuad(m_width, m_height);
    // The corner logo is the same size as the centred one, with its bottom-left corner moved to
    // (-1, -1), the screen's own corner.
    const Quad corner { -1, -1, centred.w, centred.h };

    // "2" skips the logo at the start and "3" shows it; from the pause on both must behave alike.
    for (const char* option : { "2", "3" }) {
        SCOPED_TRACE(testing::Message() << "vorel.logo " << option);
        RuntimeOptions::set("vorel.logo", option);
        VorelLogoSplash splash(m_screen.get());
        // The start, shown or not, up to the game's first frame and past the fade.
        for (int frame = 0; frame < 3; ++frame) {
            presentGameFrame();
            splash.draw(1.0f);
        }
        // By now 3 seconds have passed, beyond the hold, so with "3" the fade begins here and the
        // first one-second draw completes it. The draws after that must leave the game's frame
        // alone.
        splash.showRunningStep();
        for (int frame = 0; frame < 3; ++frame) {
            presentGameFrame();
            splash.draw(1.0f);
        }
        presentGameFrame();
        splash.draw(1.0f);
        readFrame();
        ASSERT_EQ(pixel(m_width / 2, m_height / 2), gameColour) << "nothing shows before the pause";
        EXPECT_EQ(pixel(20, m_height - 20), gameColour);

        // Two rounds show that a second pause starts the display afresh with the objects kept from
        // the first.
        for (int pause = 0; pause < 2; ++pause) {
            SCOPED_TRACE(testing::Message() << "pause " << pause);
            splash.pause();
            splash.resume();
            struct {
                // A resumed logo begins at full opacity and fades at once, without fading in or
                // holding: 0.25, 0.75 and 1 second after the resume leave 0.75, 0.25 and 0.
                float dt, alpha;
            } steps[] = { { 0.25f, 0.75f }, { 0.5f, 0.25f }, { 0.25f, 0.0f } };
            for (const auto& step : steps) {
                SCOPED_TRACE(testing::Message() << "alpha " << step.alpha);
                presentGameFrame();
                splash.draw(step.dt);
                readFrame();
                expectLogo(corner, step.alpha, gameColour);
                EXPECT_EQ(pixel(m_width / 2, m_height / 2), gameColour) << "not centred, not cleared";
            }
            presentGameFrame();
            // The steps above add up to the full second, so this draw must change nothing on the
            // frame.
            splash.draw(0.25f);
            readFrame();
            EXPECT_EQ(pixel(20, m_height - 20), gameColour) << "gone within a second";
            EXPECT_TRUE(splash.holdsGLObjects()) << "kept for the next showing";
        }
    }
    m_screen->setOwner(nullptr);
}

TEST_F(VorelLogoSplashTest, LeavesTheGameStateInForce)
{
    // A game's own program, with attribute 0 reading a buffer that is no longer
    // bound.
    GLShader vertex = DrawingBuffer::createShader(GL_VERTEX_SHADER,
        "attribute vec4 p; attribute vec4 q; attribute vec4 r; attribute vec4 s; "
        "void main() { gl_Position = p + q + r + s; }");
    GLShader fragment = DrawingBuffer::createShader(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_TRUE(vertex && fragment);
    GLProgram program(glCreateProgram());
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    glLinkProgram(program.get());
    GLBuffer attributeBuffer = GLBuffer::generate();
    GLBuffer boundBuffer = GLBuffer::generate();
    GLTexture unit0Texture = GLTexture::generate();
    GLTexture unit2Texture = GLTexture::generate();
    GLFramebuffer offscreen = GLFramebuffer::generate();
    GLTexture offscreenTexture = GLTexture::generate();
    GLStateCache::bindTexture(GL_TEXTURE_2D, offscreenTexture.get());
    // The null pointer only allocates storage, which the framebuffer needs before it can be drawn
    // to.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, offscreen.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offscreenTexture.get(), 0);

    struct {
        const char* name;
        bool flags; // blend off; cull, stencil and depth on
        uint32_t activeUnit;
        bool offscreen; // the game draws into its own framebuffer
        GLint unpackAlignment; // 8 would skew the logo's rows (539 x 4 bytes each)
    } cases[] = {
        { "tests on, unit 2, offscreen", true, 2, true, 8 },
        { "tests off, unit 0, screen", false, 0, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state below is set through the cache, so its record knows what the splash has to put
        // back.
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, c.offscreen ? offscreen.get() : m_screen->defaultFramebuffer());
        GLStateCache::useProgram(program.get());
        GLStateCache::activeTexture(GL_TEXTURE0);
        GLStateCache::bindTexture(GL_TEXTURE_2D, unit0Texture.get());
        GLStateCache::activeTexture(GL_TEXTURE2);
        GLStateCache::bindTexture(GL_TEXTURE_2D, unit2Texture.get());
        // Chosen last, since the two bindings above had to switch units themselves.
        GLStateCache::activeTexture(GL_TEXTURE0 + c.activeUnit);
        // Attribute i reads the attribute buffer at offset 4 i, enabled for 0 and 2.
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, attributeBuffer.get());
        for (GLuint i = 0; i < 4; ++i) {
            // The attribute remembers the buffer bound at this call. Rebinding another buffer
            // after the loop therefore leaves the pointers on attributeBuffer, and restoring them
            // takes more than restoring the current binding.
            GLStateCache::vertexAttribPointer(
                i, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(uintptr_t(4 * i)));
            if (i % 2 == 0)
                GLStateCache::enableVertexAttribArray(i);
            else
                GLStateCache::disableVertexAttribArray(i);
        }
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, boundBuffer.get());
        // Culling, stencil and depth tests could each keep the logo from showing, so the check at
        // the end also proves that the splash draws correctly with them on.
        for (GLenum cap : { GL_CULL_FACE, GL_STENCIL_TEST, GL_DEPTH_TEST }) {
            if (c.flags)
                GLStateCache::enable(cap);
            else
                GLStateCache::disable(cap);
        }
        if (c.flags)
            GLStateCache::disable(GL_BLEND);
        else
            GLStateCache::enable(GL_BLEND);
        // Much smaller than the screen, so a logo drawn without the splash setting its own
        // viewport would land in the wrong place.
        GLStateCache::viewport(3, 4, 50, 60);
        GLStateCache::clearColor(0.25f, 0.5f, 0.75f, 1);
        // A logo row is 539 x 4 = 2,156 bytes. With alignment 8 GL would step 2,160 and each row
        // would slip one texel against the one above.
        GLStateCache::pixelStorei(GL_UNPACK_ALIGNMENT, c.unpackAlignment);
        // A copy, whereas `after` below refers to the live record; a reference here would compare
        // the record with itself.
        const GLStateRecord before = m_screen->stateCache().record();

        auto splash = makeSplash("1");
        splash->draw(0.5f);
        splash->draw(0.5f); // once with the objects made, once reusing them

        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const GLStateRecord& after = m_screen->stateCache().record();
        EXPECT_EQ(after.framebuffer, before.framebuffer);
        EXPECT_EQ(after.program, before.program);
        EXPECT_EQ(after.arrayBuffer, before.arrayBuffer);
        EXPECT_EQ(after.activeUnit, before.activeUnit);
        EXPECT_EQ(after.enabled, before.enabled);
        EXPECT_EQ(after.viewport, before.viewport);
        EXPECT_EQ(after.clearColor, before.clearColor);
        EXPECT_EQ(after.unpackAlignment, before.unpackAlignment);

        // GL itself is back to what the record says.
        GLint value = 0;
        // The record alone could agree while GL differs, if the splash had called GL without the
        // cache, so the driver is asked as well.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(GLuint(value), before.framebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(GLuint(value), program.get());
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
        EXPECT_EQ(GLuint(value), boundBuffer.get());
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(GLenum(value), GL_TEXTURE0 + c.activeUnit);
        for (const auto& [unit, texture] : { std::pair { 0u, unit0Texture.get() }, { 2u, unit2Texture.get() } }) {
            // The binding query answers for the active unit only, so units are switched directly,
            // past the cache, and the game's unit is made active again after the loop.
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
            EXPECT_EQ(GLuint(value), texture) << "unit " << unit;
        }
        glActiveTexture(GL_TEXTURE0 + c.activeUnit);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ((std::array<GLint, 4> { viewport[0], viewport[1], viewport[2], viewport[3] }), before.viewport);
        GLfloat clearColor[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        EXPECT_EQ(
            (std::array<GLfloat, 4> { clearColor[0], clearColor[1], clearColor[2], clearColor[3] }), before.clearColor);
        // Blending was set the opposite way to the other three capabilities, so it is compared
        // with the flag inverted.
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), !c.flags);
        for (GLenum cap : { GL_CULL_FACE, GL_STENCIL_TEST, GL_DEPTH_TEST })
            EXPECT_EQ(bool(glIsEnabled(cap)), c.flags) << "cap " << cap;
        for (GLuint i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "attribute " << i);
            GLint enabled = 0, buffer = 0, size = 0, stride = 0;
            void* pointer = nullptr;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            EXPECT_EQ(enabled != 0, i % 2 == 0);
            // Must be the buffer the attribute was set up with, not the one bound afterwards.
            EXPECT_EQ(GLuint(buffer), attributeBuffer.get());
            EXPECT_EQ(size, 3);
            EXPECT_EQ(stride, 24);
            // With a buffer attached, the pointer GL returns is the byte offset given earlier: 0,
            // 4, 8 and 12.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), uintptr_t(4 * i));
        }
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
        EXPECT_EQ(value, c.unpackAlignment);

        // And the logo itself was drawn whole, on the screen.
        readFrame();
        // Two draws of 0.5 bring the opacity to 1. The logo is looked for in the screen's
        // framebuffer even when the game had its own bound, so the splash must choose its target
        // itself.
        expectLogo(centredQuad(m_width, m_height), 1.0f, std::nullopt);
    }
    // Moves off the offscreen framebuffer before it is deleted at the end of the test, so the
    // cache's record does not name a deleted object.
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_screen->defaultFramebuffer());
}
