// The device functions as scripts see them, answered by the platform's
// stand-ins.
#include "RunningContext.h"

#include "platform/uikit/HeadlessAlertPresenter.h"
#include "platform/uikit/PhotoAlbum.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/iOS/AlertQueue.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stb_image.h>

namespace vorel::test {
namespace {

class DeviceFunctionsTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        services->useNeighbours(deviceServices);
        UIAlertPresenters::setDefault(&presenter);
        // The folder starts empty, which is how a test gets a device with no battery until it
        // calls writeBattery.
        UIDevice::currentDevice().setPowerSupplyFolder(supplies.path().string());
    }
    void TearDown() override
    {
        // The alert test ends with an alert still up, so the queue is emptied while presenter is
        // still the default. presenter is a member and dies with the fixture, so the default must
        // not go on pointing at it.
        AlertQueue::shared().clear();
        UIAlertPresenters::setDefault(nullptr);
        UIDevice::currentDevice().setPowerSupplyFolder("/sys/class/power_supply");
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        UIPasteboard::generalPasteboard() = UIPasteboard();
        RunningContextTest::TearDown();
    }
    // Opening with ofstream truncates, so a second call replaces the first reading. The
    // temporaries close at the end of their statements, before a script reads the files.
    void writeBattery(const char* status, const char* capacity)
    {
        const auto folder = supplies.path() / "BAT0";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "type") << "Battery\n";
        std::ofstream(folder / "status") << status << "\n";
        std::ofstream(folder / "capacity") << capacity << "\n";
    }

    iOSVorelNativeServices deviceServices;
    HeadlessAlertPresenter presenter;
    TempDir supplies;
};

TEST_F(DeviceFunctionsTest, BatteryInfoGoesToOnSuccess)
{
    // The last expression is the result, so the callback has to run before getBatteryInfo returns.
    // A repeated var keeps its old value, so a late callback would show the previous reading.
    const char* script = "var info; vorel_native.getBatteryInfo({ onSuccess: function (t) { info = t; } }); info";
    EXPECT_EQ("{\"level\":-100.0,\"isCharging\":false}", evalString(script)) << "no battery";
    writeBattery("Full", "100");
    EXPECT_EQ("{\"level\":100.0,\"isCharging\":true}", evalString(script));
    writeBattery("Discharging", "42");
    EXPECT_EQ("{\"level\":42.0,\"isCharging\":false}", evalString(script));
    EXPECT_TRUE(UIDevice::currentDevice().isBatteryMonitoringEnabled());
}

TEST(BatteryInfoText, RoundsHalfAwayFromZero)
{
    EXPECT_EQ("{\"level\":86.0,\"isCharging\":false}", batteryInfoText(0.855f, false));
    EXPECT_EQ("{\"level\":-100.0,\"isCharging\":true}", batteryInfoText(-1, true));
    // 0.125 is exact in binary and gives 12.5, a true tie: rounding half to even would print 12.0.
    EXPECT_EQ("{\"level\":13.0,\"isCharging\":false}", batteryInfoText(0.125f, false));
}

TEST_F(DeviceFunctionsTest, ClipboardRoundTrip)
{
    EXPECT_EQ("", evalString("vorel_native.getClipboardData()")) << "an empty pasteboard";
    EXPECT_EQ("true", evalString("vorel_native.setClipboardData('复制 text')"));
    EXPECT_EQ("复制 text", evalString("vorel_native.getClipboardData()"));
    EXPECT_EQ("复制 text", UIPasteboard::generalPasteboard().string().value_or(""));
}

TEST_F(DeviceFunctionsTest, BrightnessIsClamped)
{
    struct Row {
        const char* level;
        const char* read;
    };
    // Values below 0.1 rise to 0.1 and 3 drops to 1; NaN, which fails ordinary comparisons, ends
    // at the lower limit.
    const Row rows[] = { { "0.05", "0.1" }, { "3", "1" }, { "0.5", "0.5" }, { "NaN", "0.1" }, { "-1", "0.1" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        eval(std::string("vorel_native.setScreenBrightness(") + row.level + ")");
        EXPECT_EQ(row.read, evalString("Math.round(vorel_native.getScreenBrightness() * 100) / 100"));
    }
}

TEST_F(DeviceFunctionsTest, KeepScreenOnSwitchesTheIdleTimer)
{
    eval("vorel_native.setKeepScreenOn(true)");
    EXPECT_TRUE(UIApplication::sharedApplication().isIdleTimerDisabled());
    eval("vorel_native.setKeepScreenOn(false)");
    EXPECT_FALSE(UIApplication::sharedApplication().isIdleTimerDisabled());
}

TEST_F(DeviceFunctionsTest, CapabilityAndAlerts)
{
    EXPECT_EQ("true", evalString("vorel_native.capability('Promise')"));
    EXPECT_EQ("false", evalString("vorel_native.capability('promise')"));

    eval("vorel_native.alert('one'); vorel_native.alert('two');");
    ASSERT_EQ(1u, presenter.shownAlerts().size());
    EXPECT_EQ("one", presenter.topAlert()->message());
    ASSERT_TRUE(presenter.tapButton("Cancel"));
    EXPECT_EQ("two", presenter.topAlert()->message());
}

TEST_F(DeviceFunctionsTest, PixelsBecomeDataUrlsAndAlbumPictures)
{
    TempDir album;
    PhotoAlbum::shared().setFolder(album.path());
    eval("var pixels = new Uint8Array([255, 0, 0, 255, 0, 0, 255, 128]);"
         "var url = vorel_native.toDataUrl(pixels, 2, 1);");
    ASSERT_EQ("data:image/png;base64,", evalString("url.slice(0, 22)"));

    // Sizes the pixels cannot hold give no URL.
    for (const char* sizes : { "3, 1", "2, 2", "0, 1", "-2, -1", "65536, 65536" }) {
        // The array holds 8 bytes, while 3 x 1 needs 12 and 2 x 2 needs 16. -2 x -1 has a positive
        // product that would fit, and 65536 x 65536 x 4 wraps to 0 in 32 bits.
        SCOPED_TRACE(sizes);
        EXPECT_EQ("", evalString(std::string("vorel_native.toDataUrl(pixels, ") + sizes + ")"));
    }

    eval("vorel_native.saveToFile(url, 'shots/one.png');"
         "vorel_native.saveToFile('data:image/png;base64,bm90IGFuIGltYWdl', 'two');"
         "vorel_native.saveToFile('plain text', 'three');");
    int width = 0;
    int height = 0;
    int channels = 0;
    // The album numbers the picture itself and does not take the name 'shots/one.png' from the
    // script.
    const auto saved = album.path() / "IMG_1.png";
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(saved.c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_TRUE(pixels) << "the data URL's image is in the album";
    ASSERT_EQ(2, width);
    ASSERT_EQ(1, height);
    // Blue keeps 255 beside alpha 128, so the colours were not premultiplied on the way.
    EXPECT_EQ((std::vector<uint8_t> { 255, 0, 0, 255, 0, 0, 255, 128 }),
        std::vector<uint8_t>(pixels.get(), pixels.get() + 8));
    EXPECT_FALSE(std::filesystem::exists(album.path() / "IMG_2.png")) << "what is no image is not saved";
    PhotoAlbum::shared().setFolder(std::nullopt);
}

} // namespace
} // namespace vorel::test
