// Sound as scripts hear it: vorel_native.NativeAudio objects in a started
// platform context, with the platform services' media system (the audio
// engine) playing on an OpenAL loopback device. The test renders the mix by
// hand, so every sample that came out is checked and no clock runs by itself;
// streamed files are rendered a little at a time, each step waiting until the
// streaming thread has refilled its queue.
#include "RunningContext.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/media/AudioCache.h"
#include "rt2/media/AudioEngine.h"
#include "rt2/media/AudioMediaSystem.h"
#include "rt2/media/AudioPlayer.h"
#include "rt2/media/NativeAudio.h"
#include "rt2/media/VorelAudioEngineSessionHandler.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResourceCache.h"
#include "tests/platform/audio/AudioTestFiles.h"
#include "tests/rt2/iOS/PassiveNeighbours.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <sndfile.h>
#include <thread>

namespace vorel::test {
namespace {

// The loopback device is opened at this rate, so frames divided by it are seconds of sound,
// whatever the sample rate of the file being played.
constexpr int32_t mixRate = 44100;
// What the mix holds of a half-scale tone: OpenAL spreads a mono source over
// both channels at about 0.6 each; anything under `quiet` is silence (the
// resampler's last crumbs).
constexpr int32_t sounding = 5000;
constexpr int32_t quiet = 16;

// sounds[name] is a NativeAudio whose callbacks append "name:method" to events.
constexpr const char* harness = R"JS(
var events = [];
var sounds = {};
var globalEvents = [];
vorel_native.invokeCallback = function (text) { globalEvents.push(JSON.parse(text).value); };
function make(name, url) {
    var audio = new vorel_native.NativeAudio();
    var callbacks = {};
    ['onCanplay', 'onEnd', 'onError', 'onTimeUpdate', 'onPlay', 'onPause', 'onStop', 'onWaiting', 'onSeeking',
     'onSeeked'].forEach(function (method) {
        callbacks[method] = function () { events.push(name + ':' + method); };
    });
    audio.setCallbackObject(callbacks);
    if (url !== undefined)
        audio.load(url);
    sounds[name] = audio;
    return audio;
}
)JS";

// The loudest magnitude in [from, to). Indexes count samples, not frames: the mix is interleaved
// stereo, so a caller turns a time into an index with seconds * mixRate * 2. An end past the data
// is clamped, and an empty range gives 0, which also reads as silence.
int32_t peak(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    int32_t result = 0;
    // In 32 bits the magnitude of -32768 is 32768, which int16_t cannot hold.
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        result = std::max(result, std::abs(int32_t(samples[i])));
    return result;
}

// Two clocks move here, both by hand: tick() runs the context's tasks and delivers load results
// and end events, while rendering the device moves the sound itself on. A test has to advance the
// right one before it checks for a callback or a position.
class NativeAudioScriptTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        // Saved before it is overwritten, so that TearDown can put it back for the tests that
        // follow.
        m_savedResourcePath = getResourcePath();
        setResourcePath(bundle.path().string());
        AudioSession::sharedInstance().reset();
        // The factory runs when the engine starts, inside useMediaSystem below, not here. It keeps
        // a plain pointer before ownership of the device passes on, because the tests need the
        // device to render.
        platformServices = std::make_unique<iOSRuntimeServices>(nullptr, [this] {
            std::unique_ptr<LoopbackAudioDevice> made = LoopbackAudioDevice::open(mixRate);
            device = made.get();
            return made;
        });
        useMediaSystem(platformServices->createMediaSystem(*context));
        ASSERT_TRUE(device) << "OpenAL's loopback device is missing";
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        // The bindings go in before any test calls make(), which constructs
        // vorel_native.NativeAudio; the harness then replaces vorel_native.invokeCallback to
        // record global events.
        platformServices->registerBindings(ScriptBindingGroup::Media, ctx(), vorelNative);
        eval(harness);
    }
    void TearDown() override
    {
        // The context, and the media system it holds, goes first, while the services and the sound
        // folder still exist.
        context.reset();
        setResourcePath(m_savedResourcePath);
        RunningContextTest::TearDown();
    }
    // Installs `media` with its engine started, as a first sound starts it:
    // the tests render the device from the start.
    void useMediaSystem(std::unique_ptr<MediaSystem> media)
    {
        // The old system is shut down before it is replaced. Note that `device` is set only by the
        // factory in SetUp: after a test installs a system with another factory, render(),
        // settle() and renderStreaming() no longer reach the device that is playing.
        context->mediaSystem->destroy();
        context->mediaSystem = std::move(media);
        context->mediaSystem->init();
        AudioMediaSystem::startEngineOf(*context);
    }

    // Needs a started engine: engineOf gives null until one has been made.
    AudioEngine& engine() { return *AudioMediaSystem::engineOf(*context); }
    void tick(int count = 1)
    {
        // Each step is a sixtieth of a second of context time; no sound is rendered by it.
        for (int i = 0; i < count; ++i)
            context->tick(1.0f / 60);
    }
    // The callbacks since the last call, joined by '|'.
    std::string events() { return evalString("var text = events.join('|'); events = []; text"); }
    // The native object behind sounds[name], so the name must have been given to make() first. The
    // script's `sounds` table keeps that object reachable while the test uses the reference.
    NativeAudio& audio(const std::string& name)
    {
        JSObjectRef object = JSValueToObject(ctx(), eval("sounds['" + name + "']"), nullptr);
        NativeAudio* native = nativeOf<NativeAudio>(object);
        EXPECT_TRUE(native) << name;
        return *native;
    }
    std::string path(const std::string& name) const { return (bundle.path() / name).string(); }
    // Gives two samples a frame: render(0.4) mixes 17,640 frames and returns 35,280 samples.
    std::vector<int16_t> render(double seconds) { return device->render(int32_t(seconds * mixRate)); }
    // OpenAL applies a stop at its next mix: one short render takes it in.
    void settle() { device->render(256); }
    // Renders in steps of 1024 frames, letting the player's streaming thread
    // refill its queue after each step.
    std::vector<int16_t> renderStreaming(AudioPlayer& player, double seconds)
    {
        std::vector<int16_t> out;
        // Whole steps are rendered, so the length is rounded up: 0.1 s is 4410 frames and takes
        // five steps, 5120 frames. Zero seconds renders nothing.
        for (int64_t done = 0; done < int64_t(seconds * mixRate); done += 1024) {
            const std::vector<int16_t> step = device->render(1024);
            out.insert(out.end(), step.begin(), step.end());
            waitForRefill(player);
        }
        return out;
    }
    void waitForRefill(AudioPlayer& player)
    {
        // The streaming thread runs in real time even though the mix does not, so the wait is
        // bounded by the steady clock; a stuck thread fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // Read once, so that both queries below ask about the same source. A finished thread
            // or a source of 0 means that no refill will come.
            const ALuint source = player.source;
            if (player.threadDone || !source)
                return;
            ALint state = 0;
            ALint processed = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            // Processed buffers on a playing source are ones the thread has still to take back and
            // refill, so the wait lasts until there are none. A stopped or paused source uses up
            // no more of its queue, so there is nothing to wait for.
            if ((state == AL_PLAYING && !processed) || state == AL_STOPPED || state == AL_PAUSED)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the streaming thread never refilled its queue";
    }
    void waitForThreadDone(AudioPlayer& player)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!player.threadDone && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A failed assertion here leaves this helper, not the test that called it; the same holds
        // for the ASSERT lines in the file writers below.
        ASSERT_TRUE(player.threadDone);
    }

    // A mono tone of `seconds` at 44.1 kHz: short files are static records.
    void writeShort(const std::string& name, double seconds = 0.25)
    {
        ToneSpec tone;
        // At two bytes a frame, the default quarter second is 11,025 frames or 22,050 bytes. Even
        // the 2 s tone used below takes 176,400 bytes, far under the 1,048,576 up to which a file
        // stays static.
        tone.frames = int64_t(seconds * 44100);
        ASSERT_TRUE(writeWav(path(name), tone));
    }
    // 2.8 s of stereo at 96 kHz: 1,075,200 bytes of PCM, a streamed record.
    void writeLong(const std::string& name)
    {
        ToneSpec tone;
        tone.sampleRate = 96000;
        tone.channels = 2;
        // Just 26,624 bytes over the static limit. Below about 2.73 s at this rate and channel
        // count the file would turn static, and the streaming tests would no longer test
        // streaming.
        tone.frames = 268800;
        ASSERT_TRUE(writeWav(path(name), tone));
    }

    TempDir bundle;
    TempDir outside;
    std::unique_ptr<iOSRuntimeServices> platformServices;
    // Not owned: the unique_ptr went to whoever called the factory. Null until the engine has
    // started.
    LoopbackAudioDevice* device { nullptr };

private:
    std::string m_savedResourcePath;
};

TEST_F(NativeAudioScriptTest, ShortAndStreamedFilesSound)
{
    writeShort("short.wav");
    writeLong("long.wav");
    eval("make('short', 'short.wav'); make('long', 'long.wav'); sounds.short.volume");
    EXPECT_EQ("1", evalString("sounds.short.volume")) << "1.0 before anything plays";
    tick();
    EXPECT_EQ("", events()) << "decoding is a task of the tick; its outcome comes a tick later";
    tick();
    EXPECT_EQ("short:onCanplay|long:onCanplay", events());
    EXPECT_EQ("0.25", evalString("sounds.short.duration"));
    EXPECT_NEAR(2.8, std::stod(evalString("sounds.long.duration")), 1e-6);

    eval("sounds.short.play()");
    EXPECT_EQ("short:onPlay", events());
    EXPECT_EQ("false", evalString("sounds.short.paused"));
    // The quarter-second file is rendered for 0.4 s. The two windows checked, up to 0.2 s and from
    // 0.3 s on, leave 50 ms on either side of the end, so its exact place does not matter.
    const std::vector<int16_t> shortMix = render(0.4);
    EXPECT_GT(peak(shortMix, 0, size_t(0.2 * mixRate) * 2), sounding);
    EXPECT_LT(peak(shortMix, size_t(0.3 * mixRate) * 2), quiet) << "silence after the quarter second";
    // Rendering past the end sends nothing to the script by itself; the tick notices that the
    // source has finished.
    tick();
    EXPECT_EQ("short:onEnd", events());
    EXPECT_EQ("true", evalString("sounds.short.paused"));

    eval("sounds.long.play()");
    EXPECT_EQ("long:onPlay", events());
    AudioPlayer& player = *audio("long").player();
    ASSERT_NE(0u, player.source);
    const std::vector<int16_t> longMix = renderStreaming(player, 3.2);
    size_t lastSound = 0;
    // Finds the last clearly audible sample. Half its index is the frame: an end at 2.8 s is frame
    // 123,480, near index 246,960. A stream that broke off would put it earlier.
    for (size_t i = 0; i < longMix.size(); ++i) {
        if (std::abs(longMix[i]) > 1000)
            lastSound = i;
    }
    EXPECT_NEAR(2.8, double(lastSound / 2) / mixRate, 0.05) << "the whole file came out, streamed";
    EXPECT_GT(peak(longMix), sounding);
    tick();
    EXPECT_EQ("long:onEnd", events());
}

TEST_F(NativeAudioScriptTest, CompressedFilesPlay)
{
    ToneSpec tone;
    // Half a second at the tone's rate.
    tone.frames = 22050;
    ASSERT_TRUE(writeToneFile(path("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, tone));
    ASSERT_TRUE(writeToneFile(path("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, tone));
    ASSERT_TRUE(writeToneFile(path("tone.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone));
    ASSERT_TRUE(writeM4a(path("tone.m4a"), tone));
    for (const char* name : { "tone.ogg", "tone.mp3", "tone.flac", "tone.m4a" }) {
        SCOPED_TRACE(name);
        eval(std::string("make('tone', '") + name + "')");
        tick(2);
        EXPECT_EQ("tone:onCanplay", events());
        // Lossy coders may pad the sound at its ends, so the length has 0.06 s of slack. The 0.6 s
        // rendered below still covers the longest length accepted here, 0.56 s.
        EXPECT_NEAR(0.5, std::stod(evalString("sounds.tone.duration")), 0.06);
        eval("sounds.tone.play()");
        EXPECT_GT(peak(render(0.2)), sounding);
        render(0.4);
        tick();
        EXPECT_EQ("tone:onPlay|tone:onEnd", events());
        // The next pass reuses the name, so this player is released before `sounds.tone` is
        // overwritten.
        eval("sounds.tone.destroy()");
    }
}

TEST_F(NativeAudioScriptTest, StaticUpToOneMebibyteOfPcm)
{
    // Mono 16-bit frames take two bytes: 524,288 frames are exactly 1,048,576 bytes, and one frame
    // more is the first size that is streamed.
    for (auto [name, frames] : { std::pair { "exact.wav", 524288 }, std::pair { "over.wav", 524289 } }) {
        ToneSpec tone;
        tone.frames = frames;
        ASSERT_TRUE(writeWav(path(name), tone));
    }
    eval("make('exact', 'exact.wav'); make('over', 'over.wav')");
    tick(2);
    EXPECT_EQ("exact:onCanplay|over:onCanplay", events());
    ASSERT_TRUE(engine().findCache("exact.wav") && engine().findCache("over.wav"));
    EXPECT_EQ(1048576, engine().findCache("exact.wav")->totalBytes);
    EXPECT_FALSE(engine().findCache("exact.wav")->isStreamed());
    EXPECT_TRUE(engine().findCache("over.wav")->isStreamed());
    // A tenth of a second at 44.1 kHz.
    EXPECT_EQ(4410, engine().findCache("over.wav")->chunkFrames);
}

TEST_F(NativeAudioScriptTest, PlayersOfOnePathShareOneDecode)
{
    writeShort("shared.wav");
    eval("make('a', 'shared.wav'); make('b', 'shared.wav')");
    tick(2);
    EXPECT_EQ("a:onCanplay|b:onCanplay", events());
    // The same record by address, not two equal ones.
    EXPECT_EQ(audio("a").player()->cache, audio("b").player()->cache);
    // Decoding again would fail now: a later load gets the record as it is.
    std::filesystem::remove(path("shared.wav"));
    eval("make('c', 'shared.wav')");
    // One tick is enough here: with the record already decoded, just the answer is outstanding.
    tick();
    EXPECT_EQ("c:onCanplay", events());
    eval("sounds.c.play()");
    EXPECT_GT(peak(render(0.1)), sounding);
}

TEST_F(NativeAudioScriptTest, TwentyFifthSoundIsSilentAndNeverEnds)
{
    writeShort("click.wav", 0.05);
    eval("for (var i = 0; i < 25; ++i) make('s' + i, 'click.wav')");
    tick(2);
    // The sounds are numbered from 0, so s0 to s23 take the 24 sources and s24 finds none left.
    eval("for (var i = 0; i < 25; ++i) sounds['s' + i].play()");
    events();
    EXPECT_EQ(0u, audio("s24").player()->source);
    EXPECT_NE(0u, audio("s23").player()->source);
    EXPECT_EQ(24u, engine().playingCount());
    render(0.2);
    tick();
    // Filters the script's array directly, because events() would empty it before the next line
    // can look for s24. Checking the count and the name separately shows which sounds ended, not
    // merely how many.
    EXPECT_EQ(24, std::stoi(evalString("events.filter(function (e) { return /onEnd$/.test(e); }).length")));
    EXPECT_EQ("", evalString("events.filter(function (e) { return e === 's24:onEnd'; }).join()"));
    EXPECT_EQ("false", evalString("sounds.s24.paused")) << "no event says the sound was dropped";
}

TEST_F(NativeAudioScriptTest, UnreadableFilesGiveError)
{
    ToneSpec three;
    three.channels = 3;
    ASSERT_TRUE(writeWav(path("three.wav"), three));
    writeFile(bundle.path() / "text.wav", "no sound here");
    eval("make('three', 'three.wav'); make('text', 'text.wav'); make('missing', 'missing.wav')");
    std::string log;
    {
        // The capture spans the two ticks because decoding, and so its error messages, happens
        // there and not in load. The text is copied out before the capture ends.
        test::LogCapture capture;
        tick(2);
        log = capture.text();
    }
    EXPECT_EQ("three:onError|text:onError|missing:onError", events());
    EXPECT_NE(std::string::npos, log.find("Audio:Unsupported Format, channel count is greater than stereo"));
    EXPECT_NE(std::string::npos, log.find("Audio:AC Open FAILED, Error = "));
    eval("sounds.three.play()");
    EXPECT_EQ("", events()) << "a failed load ignores play";

    // A failed path stays failed: a new load answers without decoding again.
    eval("make('again', 'three.wav')");
    tick();
    EXPECT_EQ("again:onError", events());
    // A download the shim saw fail.
    eval("make('download'); sounds.download.onLoadError()");
    EXPECT_EQ("download:onError", events());
}

TEST_F(NativeAudioScriptTest, PathsOutsideTheGameFoldersGiveError)
{
    ToneSpec tone;
    ASSERT_TRUE(writeWav((outside.path() / "secret.wav").string(), tone));
    std::filesystem::create_directory(bundle.path() / "sub");
    ASSERT_TRUE(writeWav(path("sub/inside.wav"), tone));
    const std::string absolute = (outside.path() / "secret.wav").string();
    // Climbs out of the bundle folder and down into the other one. It names the real file only
    // while both temporary folders share a parent; otherwise the load would fail merely because
    // the file is missing, and the test would prove less.
    const std::string escape = "../" + outside.path().filename().string() + "/secret.wav";
    eval("make('absolute', '" + absolute + "'); make('escape', '" + escape
        + "');"
          "make('inside', '"
        + path("sub/inside.wav") + "'); make('relative', 'sub/inside.wav')");
    // Both ways out of the bundle, absolute and relative, fail, while both spellings of the file
    // inside it load. So an absolute path is not refused for being absolute.
    tick(2);
    EXPECT_EQ("absolute:onError|escape:onError|inside:onCanplay|relative:onCanplay", events());
}

TEST_F(NativeAudioScriptTest, PlayBeforeReadyWaitsThenStartsWithoutOnPlay)
{
    writeShort("early.wav");
    eval("make('early', 'early.wav').play()");
    // The waiting event comes from play() itself, before any tick has decoded the file.
    EXPECT_EQ("early:onWaiting", events());
    tick(2);
    EXPECT_EQ("early:onCanplay", events());
    EXPECT_GT(peak(render(0.1)), sounding);
    // With the 0.1 s above this makes 0.4 s, past the end of the quarter-second file.
    render(0.3);
    tick();
    EXPECT_EQ("early:onEnd", events());
}

TEST_F(NativeAudioScriptTest, StopRewindsAndAutoplayStartsAgain)
{
    writeShort("tone.wav", 1.0);
    eval("make('tone', 'tone.wav')");
    tick(2);
    events();
    eval("sounds.tone.stop(); sounds.tone.pause()");
    EXPECT_EQ("", events()) << "stop and pause of a sound that is not playing send nothing";

    eval("sounds.tone.play()");
    render(0.5);
    eval("sounds.tone.stop()");
    // The rewind is reported as a seek, and onCanplay follows because the sound can be started
    // again. With autoplay set, as below, onPlay comes after that.
    EXPECT_EQ("tone:onPlay|tone:onStop|tone:onSeeking|tone:onSeeked|tone:onCanplay", events());
    settle();
    EXPECT_LT(peak(render(0.1)), quiet);
    EXPECT_EQ("true", evalString("sounds.tone.paused"));

    // Clears the onPlay of this play(), so that the onPlay expected after the stop can come only
    // from the automatic restart.
    eval("sounds.tone.autoplay = true; sounds.tone.play(); events = []");
    render(0.5);
    eval("sounds.tone.stop()");
    EXPECT_EQ("tone:onStop|tone:onSeeking|tone:onSeeked|tone:onCanplay|tone:onPlay", events());
    // From the beginning: a whole second to go.
    EXPECT_GT(peak(render(0.9)), sounding);
    // 1.1 s have now been rendered since the restart, enough for the whole 1 s tone to end.
    render(0.2);
    tick();
    EXPECT_EQ("tone:onEnd", events());
}

TEST_F(NativeAudioScriptTest, SeekingWhilePlaying)
{
    writeShort("tone.wav", 1.0);
    eval("make('tone', 'tone.wav')");
    tick(2);
    eval("sounds.tone.play(); events = []");
    render(0.1);
    // Seeking a sound that plays sends the whole sequence inside the assignment. 0.2 s of the tone
    // remain, and the two renders below take 0.25 s.
    eval("sounds.tone.currentTime = 0.8");
    EXPECT_EQ("tone:onSeeking|tone:onWaiting|tone:onSeeked|tone:onCanplay", events());
    EXPECT_NEAR(0.8, std::stod(evalString("sounds.tone.currentTime")), 0.01);
    EXPECT_GT(peak(render(0.1)), sounding);
    render(0.15);
    tick();
    EXPECT_EQ("tone:onEnd", events()) << "0.2 s were left after the seek";

    // The sound has ended, so this seek just sets where the next play() begins.
    eval("sounds.tone.currentTime = 0.5; sounds.tone.currentTime");
    EXPECT_EQ("tone:onSeeking|tone:onSeeked", events()) << "not playing: no waiting, no canplay";
    eval("sounds.tone.play()");
    // 0.45 s of the remaining 0.5 s. Had play() started from the beginning, the end would still be
    // missing after the further 0.1 s below, so the two checks together pin the start position.
    render(0.45);
    tick();
    EXPECT_EQ("tone:onPlay", events()) << "it started at 0.5 s, with 0.05 s to go";
    render(0.1);
    tick();
    EXPECT_EQ("tone:onEnd", events());
}

TEST_F(NativeAudioScriptTest, LoopingRestartsAtEachEndWithoutOnEnd)
{
    writeShort("loop.wav", 0.1);
    eval("var loop = make('loop', 'loop.wav'); loop.loop = true; loop.volume = 0.5");
    tick(2);
    EXPECT_EQ("loop:onCanplay", events());
    eval("loop.play()");
    const int32_t halfVolume = peak(render(0.05));
    // The bounds are 2500 and 5000. At full volume the same tone exceeds 5000, so the upper bound
    // shows that the volume was applied.
    EXPECT_GT(halfVolume, sounding / 2) << "the volume set before loading applies";
    EXPECT_LT(halfVolume, sounding);
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass renders 0.15 s of a 0.1 s file, so it runs past an end. onPlay shows up in the
        // first pass because nothing has collected it since play().
        render(0.1);
        tick();
        EXPECT_EQ(pass ? "" : "loop:onPlay", events());
        EXPECT_GT(peak(render(0.05)), sounding / 2) << "pass " << pass;
    }
    // No longer looping: the pass under way is the last, and it ends.
    eval("loop.loop = false");
    render(0.1);
    tick();
    EXPECT_EQ("loop:onEnd", events());
}

TEST_F(NativeAudioScriptTest, TimeUpdatesOnlyForSubscribedStreams)
{
    writeShort("short.wav", 2.0);
    writeLong("long.wav");
    eval("make('short', 'short.wav').onSetTimeCallback(true); make('long', 'long.wav')");
    tick(2);
    eval("sounds.short.play(); sounds.long.play(); events = []");
    AudioPlayer& player = *audio("long").player();
    // Eight steps of 0.1 s round up to 40,960 frames, about 0.93 s. Both loops together take about
    // 1.86 s, less than either file lasts, so no onEnd can mix into the events checked.
    for (int step = 0; step < 8; ++step) {
        renderStreaming(player, 0.1);
        tick();
    }
    EXPECT_EQ("", events()) << "no subscription on the stream, and a static file has no time updates";

    // Subscriptions are counted: two on and one off leave one, so the updates go on. A plain flag
    // would be off after the last call.
    eval("sounds.long.onSetTimeCallback(true); sounds.long.onSetTimeCallback(true);"
         "sounds.long.onSetTimeCallback(false)");
    for (int step = 0; step < 8; ++step) {
        renderStreaming(player, 0.1);
        tick();
    }
    const std::string updates = events();
    EXPECT_NE(std::string::npos, updates.find("long:onTimeUpdate")) << updates;
    EXPECT_EQ(std::string::npos, updates.find("short:"));
    EXPECT_GT(std::stod(evalString("sounds.long.currentTime")), 1.0);
}

TEST_F(NativeAudioScriptTest, StreamedStartWithThreeFramesLeftStaysSilent)
{
    writeLong("long.wav");
    eval("make('long', 'long.wav')");
    tick(2);
    // 2 / 96000 s is two frames at the file's own rate, so playback starts at about frame 268,798
    // of 268,800.
    eval("sounds.long.currentTime = 2.8 - 2 / 96000; sounds.long.play(); events = []");
    AudioPlayer& player = *audio("long").player();
    // With next to nothing left to read, the thread finishes without any rendering. Waiting for
    // that first makes the silence below a settled result and not a race with the thread.
    waitForThreadDone(player);
    EXPECT_LT(peak(render(0.3)), quiet);
    tick(2);
    EXPECT_EQ("", events()) << "no end event";
    EXPECT_EQ("0", evalString("sounds.long.currentTime"));
}

TEST_F(NativeAudioScriptTest, EnginePauseRestartsSoundsInModesZeroAndTwo)
{
    for (int32_t mode : { 0, 2 }) {
        SCOPED_TRACE(mode);
        context->runtimeMode = mode;
        writeShort("tone.wav", 1.0);
        writeLong("long.wav");
        eval("make('tone', 'tone.wav'); make('long', 'long.wav')");
        tick(2);
        eval("sounds.tone.play(); sounds.long.play(); events = []");
        render(0.4);
        context->mediaSystem->pause();
        EXPECT_EQ("", events()) << "the scripts are not told";
        // Pausing the engine takes the sources away; a player holds 0 until the resume gives it
        // one again.
        EXPECT_EQ(0u, audio("tone").player()->source);
        EXPECT_EQ(0u, audio("long").player()->source);
        // A player without a source must not be mistaken for one that has finished.
        tick();
        EXPECT_EQ("", events()) << "a paused sound does not end";

        context->mediaSystem->resume();
        AudioPlayer& stream = *audio("long").player();
        ASSERT_NE(0u, audio("tone").player()->source);
        ASSERT_NE(0u, stream.source);
        EXPECT_NEAR(0.4, audio("tone").currentTime(), 0.03) << "where it stopped";
        // 0.65 s is just past the 0.6 s left of the tone, while the 2.8 s stream is still under
        // way; that is why tone:onEnd stands alone.
        const std::vector<int16_t> mix = renderStreaming(stream, 0.65);
        EXPECT_GT(peak(mix, 0, size_t(0.5 * mixRate) * 2), sounding);
        tick();
        EXPECT_EQ("tone:onEnd", events()) << "0.6 s were left of the static tone";
        // The next mode makes both sounds again under the same names.
        eval("sounds.long.destroy(); sounds.tone.destroy()");
    }
}

TEST_F(NativeAudioScriptTest, EnginePauseInModeOneTellsTheScript)
{
    context->runtimeMode = 1;
    writeShort("tone.wav", 1.0);
    eval("make('tone', 'tone.wav'); make('idle', 'tone.wav')");
    tick(2);
    eval("sounds.tone.play(); events = []");
    render(0.2);
    context->mediaSystem->pause();
    EXPECT_EQ("tone:onPause", events());
    // Mixes the stop in now, so that the leftover does not count as sound after the resume.
    settle();
    // `idle` is loaded and ready, so the missing onPlay, and the missing onWaiting, come from the
    // paused engine and not from an unfinished load.
    eval("sounds.idle.play()");
    EXPECT_EQ("", events()) << "play while the engine is paused is dropped";
    context->mediaSystem->resume();
    EXPECT_LT(peak(render(0.2)), quiet) << "nothing restarts by itself";
    EXPECT_EQ("true", evalString("sounds.tone.paused"));
    eval("sounds.tone.play()");
    EXPECT_EQ("tone:onPlay", events());
    EXPECT_GT(peak(render(0.1)), sounding);
}

TEST_F(NativeAudioScriptTest, InterruptionsInModeOne)
{
    context->runtimeMode = 1;
    writeShort("tone.wav", 1.0);
    eval("make('tone', 'tone.wav')");
    tick(2);
    AudioSession& session = AudioSession::sharedInstance();
    session.postInterruption(AudioSession::InterruptionType::Began);
    EXPECT_FALSE(session.isActive());
    session.postInterruption(AudioSession::InterruptionType::Ended);
    EXPECT_TRUE(session.isActive());
    // The begin and end commands are sent to the script when an interruption actually cut off a
    // sound.
    EXPECT_EQ("", evalString("globalEvents.join('|')")) << "nothing was playing";

    eval("sounds.tone.play(); events = []");
    session.postInterruption(AudioSession::InterruptionType::Began);
    EXPECT_EQ("tone:onPause", events());
    session.postInterruption(AudioSession::InterruptionType::Ended);
    // The value inside each message is itself JSON text and is compared as text, so even its
    // spacing has to match.
    EXPECT_EQ(
        R"({"cmd": "AudioInterruptionBegin"}|{"cmd": "AudioInterruptionEnd"})", evalString("globalEvents.join('|')"));
}

TEST_F(NativeAudioScriptTest, LoadsDuringAnInterruptionWaitForTheResume)
{
    context->runtimeMode = 1;
    writeShort("late.wav");
    AudioSession::sharedInstance().postInterruption(AudioSession::InterruptionType::Began);
    eval("make('late', 'late.wav')");
    // One tick more than a load normally takes, so an empty list means that the load is held back.
    tick(3);
    EXPECT_EQ("", events()) << "no decoding without a current OpenAL context";
    AudioSession::sharedInstance().postInterruption(AudioSession::InterruptionType::Ended);
    tick(2);
    EXPECT_EQ("late:onCanplay", events());
    eval("sounds.late.play()");
    EXPECT_GT(peak(render(0.1)), sounding);
}

TEST_F(NativeAudioScriptTest, InterruptionEndedInTheBackgroundWaitsForActive)
{
    bool active = true;
    // Built directly so that the test can supply the last argument, which tells the system whether
    // the application is active. It captures `active` by reference, so later assignments take
    // effect at once. This device is not kept, so the test checks the engine's state and does not
    // render.
    useMediaSystem(std::make_unique<AudioMediaSystem>(
        *context, [] { return LoopbackAudioDevice::open(mixRate); }, [&active] { return active; }));
    context->runtimeMode = 1;
    writeShort("tone.wav", 1.0);
    eval("make('tone', 'tone.wav')");
    tick(2);
    eval("sounds.tone.play(); events = []");
    AudioSession::sharedInstance().postInterruption(AudioSession::InterruptionType::Began);
    EXPECT_EQ("tone:onPause", events());
    active = false;
    AudioSession::sharedInstance().postInterruption(AudioSession::InterruptionType::Ended);
    EXPECT_EQ(R"({"cmd": "AudioInterruptionBegin"})", evalString("globalEvents.join('|')"));
    // The end of the interruption arrived while inactive: the engine stays paused and the script
    // has not yet been told.
    EXPECT_TRUE(engine().isPaused());
    active = true;
    NotificationCenter::defaultCenter().post(VorelAudioEngineSessionHandler::didBecomeActiveNotification);
    EXPECT_FALSE(engine().isPaused());
    EXPECT_EQ(
        R"({"cmd": "AudioInterruptionBegin"}|{"cmd": "AudioInterruptionEnd"})", evalString("globalEvents.join('|')"));
    // A second activation finds nothing pending, so the count stays at two messages.
    NotificationCenter::defaultCenter().post(VorelAudioEngineSessionHandler::didBecomeActiveNotification);
    EXPECT_EQ(2, std::stoi(evalString("globalEvents.length"))) << "only once";
}

TEST_F(NativeAudioScriptTest, InterruptionsInModeZeroPauseAndResumeQuietly)
{
    writeShort("tone.wav", 1.0);
    eval("make('tone', 'tone.wav')");
    tick(2);
    eval("sounds.tone.play(); events = []");
    render(0.3);
    AudioSession::sharedInstance().postInterruption(AudioSession::InterruptionType::Began);
    // The pause is mixed in first; otherwise the tail of the tone could fail the silence check.
    settle();
    EXPECT_LT(peak(render(0.1)), quiet);
    AudioSession::sharedInstance().postInterruption(AudioSession::InterruptionType::Ended);
    EXPECT_GT(peak(render(0.1)), sounding);
    // In this mode neither the sound's own callbacks nor the global channel mention the
    // interruption.
    EXPECT_EQ("", events());
    EXPECT_EQ("", evalString("globalEvents.join('|')"));
}

TEST_F(NativeAudioScriptTest, StopWhileStreamingJoinsTheThread)
{
    writeLong("long.wav");
    eval("make('long', 'long.wav')");
    tick(2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        eval("sounds.long.play()");
        AudioPlayer& player = *audio("long").player();
        // The lengths cycle through 0, 0.05, 0.1 and 0.15 s, so the thread is stopped at different
        // points of its work, including right after play(). Even rounds pause and odd rounds stop.
        renderStreaming(player, 0.05 * (round % 4));
        eval(round % 2 ? "sounds.long.stop()" : "sounds.long.pause()");
        EXPECT_EQ(0u, player.source);
        // Rounds that rendered nothing are exempt from the flag check.
        EXPECT_TRUE(player.threadDone || round % 4 == 0);
    }
    eval("sounds.long.play(); sounds.long.destroy()");
    EXPECT_EQ(0u, engine().playingCount());
}

// Runtime mode 2: a URL that the resource cache finds in a mounted package is
// played from the disk copy the file system extracts; others as given.
TEST_F(NativeAudioScriptTest, ModeTwoPlaysPackagedFilesFromTheirDiskCopy)
{
    class PackageCache final : public ResourceCache {
    public:
        PackageCache()
            : ResourceCache(2, "/nonexistent")
        {
        }
        // Finds a record for any URL; just the state differs. URLs ending in packed.wav are in a
        // package, others would have to be downloaded.
        bool find(const std::string& url, CacheRecord& record, std::string*) override
        {
            record = { url, "sound/packed.wav",
                url.ends_with("packed.wav") ? CacheRecord::InPackage : CacheRecord::MustDownload };
            return true;
        }
    };
    class DiskCopies final : public PassiveNeighbours {
    public:
        explicit DiskCopies(std::string copy)
            : m_copy(std::move(copy))
        {
        }
        // Gives the same file whatever is asked and notes the question, so the test can tell which
        // URLs were looked up.
        std::string getDiskPath(const std::string& path) override
        {
            asked.push_back(path);
            return m_copy;
        }
        std::vector<std::string> asked;

    private:
        std::string m_copy;
    };

    writeShort("copy.wav");
    writeShort("plain.wav");
    DiskCopies copies(path("copy.wav"));
    // A plain pointer to a local object, which is why it is cleared at the end of the test.
    services->files = &copies;
    NetworkEnvironment environment = services->networkEnvironment(*context);
    environment.cache = std::make_unique<PackageCache>();
    context->network = std::make_unique<Network>(std::move(environment));
    context->runtimeMode = 2;

    eval("make('packed', 'http://game.test/sound/packed.wav'); make('plain', 'plain.wav')");
    tick(2);
    EXPECT_EQ("packed:onCanplay|plain:onCanplay", events());
    EXPECT_EQ(std::vector<std::string> { "http://game.test/sound/packed.wav" }, copies.asked);
    // The player holds the extracted copy's path, not the URL that the script passed in.
    EXPECT_EQ(path("copy.wav"), audio("packed").player()->path);
    EXPECT_EQ("plain.wav", audio("plain").player()->path);
    services->files = nullptr;
}

// The output device and its OpenAL context cost megabytes: a game opens them
// with its first sound, not at start, and an engine made while the game is
// paused starts paused.
TEST_F(NativeAudioScriptTest, TheEngineAndItsDeviceWaitForTheFirstSound)
{
    for (const bool pausedFirst : { false, true }) {
        SCOPED_TRACE(pausedFirst ? "made while paused" : "made while running");
        int opened = 0;
        LoopbackAudioDevice* lazyDevice = nullptr;
        auto media = std::make_unique<AudioMediaSystem>(
            *context,
            [&] {
                ++opened;
                std::unique_ptr<LoopbackAudioDevice> made = LoopbackAudioDevice::open(mixRate);
                lazyDevice = made.get();
                return made;
            },
            nullptr);
        // Taken before the move below; moving the unique_ptr leaves the object where it is, so the
        // reference stays good.
        AudioMediaSystem& system = *media;
        // The same steps as useMediaSystem, without starting the engine, since when it starts is
        // what this test checks.
        context->mediaSystem->destroy();
        context->mediaSystem = std::move(media);
        context->mediaSystem->init();
        tick(3);
        if (pausedFirst)
            context->mediaSystem->pause();
        EXPECT_EQ(0, opened) << "no device before a sound";
        EXPECT_EQ(nullptr, AudioMediaSystem::engineOf(*context));

        writeShort("first.wav");
        eval("make('first', 'first.wav')");
        // load() opens the device at once, before any tick.
        EXPECT_EQ(1, opened);
        ASSERT_NE(nullptr, lazyDevice);
        ASSERT_EQ(system.engine(), AudioMediaSystem::engineOf(*context));
        EXPECT_TRUE(system.engine()->hasDevice());
        EXPECT_EQ(pausedFirst, system.engine()->isPaused());
        tick(2);
        EXPECT_EQ(pausedFirst ? "" : "first:onCanplay", events()) << "loads wait for the resume";
        if (pausedFirst) {
            context->mediaSystem->resume();
            tick(2);
            EXPECT_EQ("first:onCanplay", events());
        }
        eval("sounds.first.play(); make('second', 'first.wav')");
        EXPECT_EQ("first:onPlay", events());
        EXPECT_EQ(1, opened) << "one engine for every sound";
        // This system's own device is rendered; the fixture's `device` belongs to the system
        // replaced above.
        EXPECT_GT(peak(lazyDevice->render(int32_t(0.1 * mixRate))), sounding);
        eval("sounds.first.destroy(); sounds.second.destroy()");
    }
    // Stopped, the media system makes no engine any more.
    context->mediaSystem->destroy();
    EXPECT_EQ(nullptr, AudioMediaSystem::startEngineOf(*context));
}

// The real host's media system, on the machine's default output (OpenAL's
// null backend where there is no sound card): a sound plays to its end.
TEST_F(NativeAudioScriptTest, DefaultOutputPlaysToTheEnd)
{
    iOSRuntimeServices hostServices;
    useMediaSystem(hostServices.createMediaSystem(*context));
    ASSERT_TRUE(engine().hasDevice());
    EXPECT_EQ(24, engine().sourceCount());
    writeShort("tone.wav", 0.05);
    eval("make('tone', 'tone.wav')");
    tick(2);
    eval("sounds.tone.play()");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This output plays in real time and cannot be rendered by hand, so the test polls. It joins
    // the array without emptying it, letting the three events add up; after a timeout the check
    // below shows what did arrive.
    while (evalString("events.join('|')") != "tone:onCanplay|tone:onPlay|tone:onEnd"
        && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        tick();
    }
    EXPECT_EQ("tone:onCanplay|tone:onPlay|tone:onEnd", events());
}

} // namespace
} // namespace vorel::test
