/*
 * Drives script Image objects from source string to load event, with real files, a mounted package
 * and one background worker. A script call queues a load, the worker takes it, and the result
 * reaches script only when the test thread runs the main-thread callbacks. The handlers push text
 * into a global `events` array, which the tests read back in order. Some tests also look behind
 * the script object at the native Image, its pin count and its entry in the registry. Pool, paths
 * and packages are process-wide, so the fixture sets them up and puts them back around each test.
 */
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Base64.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageBinding.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSource.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "tests/rt2/bindings/ScriptTestContext.h"
#include "tests/rt2/graphics/ImageFixtures.h"
#include "tests/rt2/resources/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorel {
namespace {

// The result of the encode is used directly, so callers pass small positive sizes that the encoder
// accepts.
std::string pngOf(int w, int h)
{
    auto rgba = test::patternPixels(w, h, 4);
    size_t length = 0;
    ImagePixelBlock png = encodePngToMemory(false, rgba.data(), w, h, length);
    return std::string(reinterpret_cast<const char*>(png.get()), length);
}

// Owns what a script Image needs in order to load: the native context with its registry, one pool
// worker and a directory holding the test's files. Events move only while nextEvent() or a test
// runs the callbacks, so the order of events is under the test's control.
class ImageElementTest : public test::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        AsyncTaskPool::create();
        // With a single worker, loads are taken from one queue, and pendingCounts() gives a vector
        // with one entry.
        ASSERT_TRUE(AsyncTaskPool::addWorker(this));
        m_context = std::make_unique<NativeContext>(std::make_shared<RuntimeServices>());
        m_context->imageSystem = createImageSystemRegistry();
        FileUtils::getInstance().setWorkDirectory(m_dir.withSlash());
        // The resource path is global, so it is saved before being pointed at the test's own
        // bundle directory.
        m_savedResourcePath = getResourcePath();
        std::filesystem::create_directories(m_dir.path() / "bundle");
        setResourcePath((m_dir.path() / "bundle").string());
        registerImageBinding(ctx(), global());
        // watch() attaches both handlers before a load is started, so no event can be missed. The
        // load text includes the size seen by script at that moment, such as 'load 3x2'.
        eval("var events = [];"
             "function watch(img) {"
             "  img.onload = function() { events.push('load ' + img.width + 'x' + img.height); };"
             "  img.onerror = function() { events.push('error'); };"
             "  return img;"
             "}");
    }
    // The pool goes first, so no worker is still loading while the script side is torn down. The
    // context with the registry is released after the base class has finished. One test has
    // already destroyed the pool by then, so destroy() must also cope with a second call.
    void TearDown() override
    {
        AsyncTaskPool::destroy();
        ScriptTest::TearDown();
        m_context.reset();
        setResourcePath(m_savedResourcePath);
        FileUtils::getInstance().unmountAllPackages();
        FileUtils::getInstance().reset();
    }

    // The cast holds because SetUp stores the result of createImageSystemRegistry() there. Use it
    // only between SetUp and TearDown.
    ImageSystemRegistry& registry() { return static_cast<ImageSystemRegistry&>(*m_context->imageSystem); }

    // Drains the main-thread list by hand until a load event arrives (or a
    // generous cap passes, which fails the test through the caller's check).
    std::string nextEvent()
    {
        // With a sleep of at least 1 ms per round, the wait lasts ten seconds or more before
        // giving up.
        for (int i = 0; i < 10000; ++i) {
            AsyncTaskPool::runMainThreadCallbacks();
            // shift() takes just the oldest event, so later ones stay for the next call or for a
            // check that none are left.
            std::string event = evalString("events.length ? events.shift() : ''");
            if (!event.empty())
                return event;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return "no event";
    }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    std::string load(const std::string& method, const std::string& argument)
    {
        // The text is handed over as a global and not pasted into the script source, so quotes and
        // backslashes in it need no escaping. `img` stays global too, and tests inspect it after
        // the event.
        setGlobal("argument", makeJSStringValueFromStdString(ctx(), argument));
        eval("var img = watch(new Image()); img." + method + "(argument);");
        return nextEvent();
    }

    // Serves as the work directory; the resource bundle is a folder inside it.
    test::TempDir m_dir;
    std::unique_ptr<NativeContext> m_context;
    std::string m_savedResourcePath;
};

TEST_F(ImageElementTest, LoadsFromEachSourceAndReportsFailures)
{
    std::string png = pngOf(3, 2);
    test::writeFile(m_dir.path() / "disk.png", png);
    test::writeFile(m_dir.path() / "bundle" / "inbundle.png", png);
    // The entry exists only inside the package, so a successful load proves that the lookup
    // reached the mounted zip.
    test::writeZip(m_dir.path() / "game.zip", { { "img/packed.png", png } });
    ASSERT_TRUE(FileUtils::getInstance().mountPackage((m_dir.path() / "game.zip").string()));
    // The signature is a correct PNG one, so the failure must come from what follows it. The
    // truncated file below keeps 20 bytes: the signature, the first chunk's length and type, and
    // the width, but not the height.
    test::writeFile(m_dir.path() / "corrupt.png", "\x89PNG\r\n\x1a\nthis is not the rest of a png");
    // Loads read headers only, so the cut falls inside the header.
    test::writeFile(m_dir.path() / "truncated.png", png.substr(0, 20));
    std::string base64 = base64EncodeToString(png.data(), png.size());
    std::string disk = m_dir.withSlash();
    // Plain names are found in the bundle or the package, full paths in the work directory. AAAA
    // is valid base64 but decodes to three zero bytes, which is no image. The paths with '..' lead
    // to a file that does exist, so their error comes from the form of the path and not from a
    // missing file.
    struct Row {
        const char* method;
        std::string argument;
        const char* event;
    } rows[] = {
        { "loadByPath", disk + "disk.png", "load 3x2" },
        { "loadByPath", "inbundle.png", "load 3x2" },
        { "loadByPath", "img/packed.png", "load 3x2" },
        { "loadByBase64", "data:image/png;base64," + base64, "load 3x2" },
        { "loadByBase64", base64, "error" },
        { "loadByBase64", "data:image/png;base64,AAAA", "error" },
        { "loadByPath", disk + "missing.png", "error" },
        { "loadByPath", disk + "corrupt.png", "error" },
        { "loadByPath", disk + "truncated.png", "error" },
        { "loadByPath", disk + "bundle/../disk.png", "error" },
        { "loadByPath", "../disk.png", "error" },
        { "loadByPath", "/etc/hostname", "error" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.argument.substr(0, 60));
        EXPECT_EQ(row.event, load(row.method, row.argument));
    }
}

// A 24-bit BMP header (and one row of pixel bytes) claiming `width` x `height`.
std::string bmpHeader(int32_t width, int32_t height)
{
    // 54 is the 14-byte file header plus the 40-byte info header. The other 4 bytes are one 24-bit
    // pixel padded to the row size that BMP requires.
    std::string bytes(54 + 4, '\0');
    // Writes the low byte first, as BMP expects, whatever the byte order of the host. INT32_MIN
    // becomes 00 00 00 80.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    // Pixel data begins right after both headers; the next value is the size of the info header
    // itself.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    // Plane count and bits per pixel are 16-bit fields. Setting the low byte is enough because the
    // string starts out zeroed.
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// Before: a BMP header of -2147483648 x -2147483648 was accepted and the
// image reported loaded.
TEST_F(ImageElementTest, HeaderWithoutAPositiveSizeFails)
{
    // The 1 x 1 file shows that the helper's headers are otherwise acceptable, so the errors below
    // are due to the sizes alone. BMP allows a negative height for top-down rows, but INT32_MIN
    // has no positive counterpart in 32 bits. The minwidth file tests the width on its own.
    test::writeFile(m_dir.path() / "good.bmp", bmpHeader(1, 1));
    test::writeFile(m_dir.path() / "min.bmp", bmpHeader(INT32_MIN, INT32_MIN));
    test::writeFile(m_dir.path() / "minwidth.bmp", bmpHeader(INT32_MIN, 1));
    const std::string min = bmpHeader(INT32_MIN, INT32_MIN);
    const std::string minBase64 = "data:image/bmp;base64," + base64EncodeToString(min.data(), min.size());
    struct Row {
        const char* method;
        std::string argument;
        const char* event;
    } rows[] = {
        { "loadByPath", m_dir.withSlash() + "good.bmp", "load 1x1" },
        { "loadByPath", m_dir.withSlash() + "min.bmp", "error" },
        { "loadByPath", m_dir.withSlash() + "minwidth.bmp", "error" },
        { "loadByBase64", minBase64, "error" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument.substr(0, 60));
        EXPECT_EQ(row.event, load(row.method, row.argument));
    }
}

TEST_F(ImageElementTest, HttpSourcesStartNoLoad)
{
    // The second address is in capitals to show that the scheme is recognised regardless of case,
    // and it goes through the base64 method to cover both entry points.
    eval("var img = watch(new Image()); img.loadByPath('http://example.invalid/a.png');"
         "img.loadByBase64('HTTPS://example.invalid/b.png');");
    AsyncTaskPool::runMainThreadCallbacks();
    // One worker with nothing queued. A load already picked up would not have to show here, which
    // is why a real load follows.
    EXPECT_EQ(std::vector<size_t> { 0 }, AsyncTaskPool::pendingCounts());
    // A later real load is the first event to arrive.
    test::writeFile(m_dir.path() / "a.png", pngOf(1, 1));
    setGlobal("argument", makeJSStringValueFromStdString(ctx(), m_dir.withSlash() + "a.png"));
    eval("img.loadByPath(argument);");
    EXPECT_EQ("load 1x1", nextEvent());
    // An empty array joins to an empty string, so this shows that no late event came from the http
    // calls.
    EXPECT_EQ("", evalString("events.join()"));
}

// Once an image has its bytes, a new source still fires a load event but does not replace them.
// The size therefore stays 3x2 even though the second picture is 5x4.
TEST_F(ImageElementTest, LoadedBytesStayWhenAnotherSourceArrives)
{
    std::string first = pngOf(3, 2);
    std::string second = pngOf(5, 4);
    test::writeFile(m_dir.path() / "second.png", second);
    EXPECT_EQ(
        "load 3x2", load("loadByBase64", "data:image/png;base64," + base64EncodeToString(first.data(), first.size())));
    setGlobal("argument",
        makeJSStringValueFromStdString(
            ctx(), "data:image/png;base64," + base64EncodeToString(second.data(), second.size())));
    eval("img.loadByBase64(argument);");
    EXPECT_EQ("load 3x2", nextEvent());

    setGlobal("argument", makeJSStringValueFromStdString(ctx(), m_dir.withSlash() + "second.png"));
    eval("img.loadByPath(argument);");
    EXPECT_EQ("load 3x2", nextEvent());
    auto* image = static_cast<Image*>(coreObjectOf(evalObject("img")));
    ASSERT_TRUE(image);
    // The source type and path do follow the latest call, although the pixels are still those of
    // the first one.
    EXPECT_EQ(Image::FileSource, image->sourceType());
    EXPECT_EQ(m_dir.withSlash() + "second.png", image->sourcePath());
}

// Before: the load pinned its image until the event, so a load still queued
// when the runtime stopped kept the image for good.
TEST_F(ImageElementTest, ALoadDroppedByAStoppingPoolLetsGoOfItsImage)
{
    test::writeFile(m_dir.path() / "a.png", pngOf(1, 1));
    eval("var img = watch(new Image());");
    auto* image = static_cast<Image*>(coreObjectOf(evalObject("img")));
    ASSERT_TRUE(image);
    // The script object may hold pins of its own, so the test compares against this value and not
    // against zero.
    const int32_t pinsBefore = image->pinCount();
    // The blocking task and the opener thread use these locals by reference. Both have finished
    // before the test returns, because destroy() waits for the task and join() for the thread.
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool open = false;
    // The one worker waits, so the load stays queued.
    AsyncTaskPool::submit([&] {
        std::unique_lock guard(lock);
        started = true;
        changed.notify_all();
        // Waiting releases the lock, which lets the test thread see `started` and the opener set
        // `open`.
        changed.wait(guard, [&] { return open; });
    });
    {
        // Running, so destroy() cannot free the pool before the opener opens.
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return started; });
    }
    setGlobal("argument", makeJSStringValueFromStdString(ctx(), m_dir.withSlash() + "a.png"));
    eval("img.loadByPath(argument); img.loadByBase64('data:image/png;base64,AAAA');");
    // Two loads are queued and each holds one pin on the image.
    EXPECT_EQ(pinsBefore + 2, image->pinCount());

    // destroy() blocks this thread until the running task ends, so the task has to be released
    // from another thread.
    std::thread opener([&] {
        // destroy() empties the queue before it waits for the running task.
        while (AsyncTaskPool::pendingCounts() != std::vector<size_t> { 0 })
            std::this_thread::yield();
        // Changing `open` under the lock keeps the notification from falling between the worker's
        // check and its wait, which would leave it asleep for good.
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    });
    AsyncTaskPool::destroy();
    opener.join();
    // Dropping the queued loads must give back both pins, though neither load ever ran or fired an
    // event.
    EXPECT_EQ(pinsBefore, image->pinCount());
    EXPECT_EQ("", evalString("events.join()"));
}

TEST_F(ImageElementTest, GreyAlphaReportsLuminanceAlpha)
{
    // Two pixels of two bytes each, grey and then alpha.
    std::vector<uint8_t> greyAlpha = { 1, 2, 3, 4 };
    std::string png = test::stbPng(greyAlpha, 2, 1, 2);
    EXPECT_EQ(
        "load 2x1", load("loadByBase64", "data:image/png;base64," + base64EncodeToString(png.data(), png.size())));
    auto* image = static_cast<Image*>(coreObjectOf(evalObject("img")));
    ASSERT_TRUE(image);
    EXPECT_EQ(4, image->pixelFormat());
    EXPECT_EQ(static_cast<GLenum>(GL_LUMINANCE_ALPHA), image->glFormat());
    EXPECT_TRUE(image->loaded());
}

TEST_F(ImageElementTest, IdsAndRegistry)
{
    eval("var a = new Image(), b = new Image(), c = new Image();");
    // The first id is read and not assumed, since only the step of one between images is promised
    // here.
    uint32_t first = static_cast<uint32_t>(JSValueToNumber(ctx(), eval("a.imageId"), nullptr));
    EXPECT_TRUE(evalBool("b.imageId === a.imageId + 1 && c.imageId === b.imageId + 1"));
    EXPECT_TRUE(evalBool("a.isCompressed === false && a.width === 0"));
    auto* b = static_cast<Image*>(coreObjectOf(evalObject("b")));
    EXPECT_EQ(b, registry().findImage(first + 1));
    EXPECT_EQ(3u, registry().imageCount());
    // Disposing removes the registry entry at once, without waiting for garbage collection of the
    // script object.
    eval("b.dispose();");
    EXPECT_EQ(nullptr, registry().findImage(first + 1));
    EXPECT_EQ(nullptr, registry().findImage(first + 100));
    // The first entry for an id stays.
    auto* a = static_cast<Image*>(coreObjectOf(evalObject("a")));
    // Adding an image that is already registered must neither replace it nor count twice. The
    // final count of 2 covers this as well as the calls on foreign objects.
    registry().addImage(a);
    EXPECT_EQ(a, registry().findImage(first));
    // Methods called on an object that is no image do nothing.
    eval("Image.prototype.dispose.call({}); a.loadByPath.call(5, 'x');");
    EXPECT_EQ(2u, registry().imageCount());
}

TEST(ImageSource, DataUrlPayloads)
{
    // Fixes the exact text returned, even for input that is no proper data URL. Bare QUJD yields
    // nothing, in line with the base64 load above that fails without a prefix.
    struct Row {
        const char* text;
        const char* payload;
    } rows[] = {
        { "data:image/png;base64,QUJD", "QUJD" },
        { "data:image/jpeg;base64,", "" },
        { "data:image/png,QUJD", "age/png,QUJD" }, // from offset 7: decodes to no image
        { "QUJD", "" },
        { "QUJD?x=1", "QUJD" },
        { "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.payload, extractDataURLPayload(row.text));
    }
}

} // namespace
} // namespace vorel
