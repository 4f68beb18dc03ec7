// OpenAL Soft reads its backend choice once, at its first call, so the
// fallback to the null backend is decided before any ALC call of the process.
#include "platform/audio/AudioDevice.h"

#include "rt2/base/MainThread.h"

#include <AL/alext.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace vorel {

namespace {

bool pathExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::filesystem::path fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// True when the OpenAL Soft configuration file at `path` chooses backends (a
// "drivers" line). The packaged system file has every setting commented out.
bool choosesDrivers(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line.compare(start, 7, "drivers") == 0)
            return true;
    }
    return false;
}

// True when the user chose OpenAL's backends or the machine has somewhere to play.
bool outputConfiguredOrPresent()
{
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("ALSOFT_CONF"))
        return true;
    const std::filesystem::path home = fromEnvironment("HOME");
    const std::filesystem::path config = fromEnvironment("XDG_CONFIG_HOME");
    if (choosesDrivers("/etc/openal/alsoft.conf") || (!home.empty() && choosesDrivers(home / ".alsoftrc"))
        || (!config.empty() && choosesDrivers(config / "alsoft.conf")))
        return true;
    // A sound server (PulseAudio or PipeWire's), or a sound card for ALSA.
    const std::filesystem::path runtime = fromEnvironment("XDG_RUNTIME_DIR");
    if (std::getenv("PULSE_SERVER") || (!runtime.empty() && pathExists(runtime / "pulse" / "native")))
        return true;
    return pathExists("/dev/snd");
}

void chooseBackendOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!outputConfiguredOrPresent())
            setenv("ALSOFT_DRIVERS", "null", 0);
    });
}

} // namespace

AudioDevice::~AudioDevice()
{
    if (m_device)
        alcCloseDevice(m_device);
}

std::unique_ptr<AudioDevice> AudioDevice::openDefault()
{
    VOREL_ASSERT_MAIN_THREAD();
    chooseBackendOnce();
    ALCdevice* device = alcOpenDevice(nullptr);
    return device ? std::unique_ptr<AudioDevice>(new AudioDevice(device)) : nullptr;
}

std::unique_ptr<LoopbackAudioDevice> LoopbackAudioDevice::open(int32_t sampleRate)
{
    VOREL_ASSERT_MAIN_THREAD();
    chooseBackendOnce();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    auto openLoopback
        = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    return device ? std::unique_ptr<LoopbackAudioDevice>(new LoopbackAudioDevice(device, sampleRate)) : nullptr;
}

LoopbackAudioDevice::LoopbackAudioDevice(ALCdevice* device, int32_t sampleRate)
    : AudioDevice(device)
    , m_attributes { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY,
        sampleRate, 0 }
{
}

std::vector<int16_t> LoopbackAudioDevice::render(int32_t frames)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<int16_t> samples(size_t(frames > 0 ? frames : 0) * 2);
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(handle(), "alcRenderSamplesSOFT"));
    if (renderSamples && frames > 0)
        renderSamples(handle(), samples.data(), frames);
    return samples;
}

} // namespace vorel
