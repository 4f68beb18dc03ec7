// The page's Audio over the real vorel_native.NativeAudio and audio engine,
// mixing into an OpenAL loopback device that the test renders by hand; the
// sound files come from a loopback server through the HTTP cache.
#include "PageNetworkContext.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSession.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/media/AudioMediaSystem.h"
#include "tests/platform/audio/AudioTestFiles.h"
#include "tests/support/LogCapture.h"

#include <future>

namespace vorel::test {
namespace {

constexpr int32_t mixRate = 44100;

class PageAudioTest : public PageNetworkContextTest {
protected:
    void SetUp() override
    {
        PageNetworkContextTest::SetUp();
        AudioSession::sharedInstance().reset();
        platform = std::make_unique<iOSRuntimeServices>(nullptr, [this] {
            std::unique_ptr<LoopbackAudioDevice> made = LoopbackAudioDevice::open(mixRate);
            device = made.get();
            return made;
        });
        context->mediaSystem->destroy();
        context->mediaSystem = platform->createMediaSystem(*context);
        context->mediaSystem->init();
        // As a first sound would: the tests render the device from the start.
        AudioMediaSystem::startEngineOf(*context);
        ASSERT_TRUE(device) << "OpenAL's loopback device is missing";
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        platform->registerBindings(ScriptBindingGroup::Media, ctx(), vorelNative);
        eval(pageModulesScript({ "webgame/Audio" }));
        // watch(audio) records its events in audio.seen.
        eval(R"(
            function watch(audio) {
                audio.seen = [];
                ['canplaythrough', 'play', 'pause', 'stop', 'ended', 'error', 'waiting', 'seeking', 'seeked']
                    .forEach(function (type) { audio.addEventListener(type, function () { audio.seen.push(type); }); });
                return audio;
            })");
        ToneSpec tone;
        tone.frames = mixRate / 4;
        const auto file = dir.path() / "ding.wav";
        ASSERT_TRUE(writeWav(file.string(), tone));
        server.route("/game/ding.wav", TestResponse::withBody(readFile(file)));
    }
    void TearDown() override
    {
        context.reset();
        PageNetworkContextTest::TearDown();
    }

    std::unique_ptr<iOSRuntimeServices> platform;
    LoopbackAudioDevice* device { nullptr };
};

TEST_F(PageAudioTest, ADownloadedSourcePlaysToItsEnd)
{
    eval("var a = watch(new Audio('ding.wav')); a.src = 'other.wav'; a.volume = 0.5; a.play();");
    runUntil("a.seen.indexOf('canplaythrough') >= 0");
    // play() before the file had arrived waits, then starts by itself.
    EXPECT_EQ("waiting,canplaythrough", evalString("a.seen.join()"));
    EXPECT_EQ("ding.wav 0.25 false", evalString("[a.src, a.duration, a.paused].join(' ')"));
    EXPECT_EQ(1u, server.requests().size()) << "only the first source counts";
    device->render(mixRate / 2);
    runUntil("a.seen.indexOf('ended') >= 0");
    EXPECT_EQ("waiting,canplaythrough,ended true", evalString("a.seen.join() + ' ' + a.paused"));

    eval("a.play(); a.pause(); a.load()");
    runUntil("a.seen.length == 5");
    EXPECT_EQ("play,pause", evalString("a.seen.slice(3).join()"));
}

TEST_F(PageAudioTest, ACloneLoadsTheSameFileWithoutADownload)
{
    eval("var a = watch(new Audio()); a.src = 'ding.wav'");
    runUntil("a.seen.length == 1");
    eval("var b = watch(a.cloneNode()); b.loop = true; b.autoplay = true");
    runUntil("b.seen.length == 2");
    EXPECT_EQ("canplaythrough,play ding.wav true", evalString("b.seen.join() + ' ' + b.src + ' ' + b.loop"));
    EXPECT_EQ(1u, server.requests().size());
}

TEST_F(PageAudioTest, AFailedDownloadIsLoggedAndFiresError)
{
    server.route("/game/missing.wav", TestResponse::withBody("none", 404));
    LogCapture capture;
    eval("var m = watch(new Audio('missing.wav')); m.play()");
    runUntil("m.seen.indexOf('error') >= 0");
    EXPECT_EQ("error", evalString("m.seen.join()"));
    EXPECT_NE(std::string::npos, capture.text().find("Downloading missing.wav FAILED. errorCode: 404"))
        << capture.text();
}

// A looping source starts again at each end without "ended"; once it no
// longer loops, the pass under way ends it.
TEST_F(PageAudioTest, ALoopingSourceNeverEnds)
{
    eval("var l = watch(new Audio('ding.wav')); l.loop = true; l.play();");
    runUntil("l.seen.indexOf('canplaythrough') >= 0");
    for (int pass = 0; pass < 6; ++pass) {
        device->render(mixRate / 4);
        frame();
    }
    frame();
    EXPECT_EQ("waiting,canplaythrough false", evalString("l.seen.join() + ' ' + l.paused"));
    eval("l.loop = false");
    device->render(mixRate / 2);
    runUntil("l.seen.indexOf('ended') >= 0");
    EXPECT_EQ("waiting,canplaythrough,ended true", evalString("l.seen.join() + ' ' + l.paused"));
}

// A source whose server never answers fails at the network's time-out.
TEST_F(PageAudioTest, ASourceWhoseServerNeverAnswersFiresErrorAtItsTimeOut)
{
    RuntimeOptions::set("defaultTimeout", "200");
    context->network->shutdown();
    NetworkEnvironment environment;
    environment.cacheDirectory = (dir.path() / "cache").string();
    environment.makeTransport = HttpRequest_oc_impl::factory("");
    context->network = std::make_unique<Network>(std::move(environment));
    context->network->applyPreloadPath();
    context->network->getResourceCache().setBaseUrl(server.url("/game/index.html"));
    // The server takes the request and says nothing until the test ends.
    struct Gate {
        std::promise<void> opened;
        std::shared_future<void> waited { opened.get_future().share() };
        ~Gate() { opened.set_value(); }
    } gate;
    server.route("/game/silent.wav", [waited = gate.waited](const RecordedRequest&) {
        waited.wait();
        return TestResponse::withBody("", 404);
    });
    LogCapture capture;
    eval("var m = watch(new Audio('silent.wav')); m.play()");
    runUntil("m.seen.indexOf('error') >= 0");
    EXPECT_EQ("error", evalString("m.seen.join()"));
    EXPECT_NE(std::string::npos, capture.text().find("Downloading silent.wav FAILED.")) << capture.text();
}

} // namespace
} // namespace vorel::test
