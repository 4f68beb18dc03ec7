// AudioDevice: the OpenAL output device the audio engine plays on, and what a
// context on it needs. Two kinds:
//  - openDefault(): the machine's default output. Where OpenAL is not told
//    which backend to use (no ALSOFT_DRIVERS, no configuration file) and the
//    machine shows no sound server or sound card, the program selects OpenAL
//    Soft's "null" backend itself before OpenAL's first use, so that the
//    runtime plays (silently, at the real pace) instead of having no device.
//  - openLoopback(): an ALC_SOFT_loopback device that mixes only when
//    render() is called, so tests read the exact samples that came out.
// REQUIRES: main thread only (open, close, render).
#pragma once

#include <AL/alc.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorel {

class AudioDevice {
public:
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Null when no output device opens.
    static std::unique_ptr<AudioDevice> openDefault();

    ALCdevice* handle() const { return m_device; }
    // The attribute list a context on this device is made with (null: defaults).
    virtual const ALCint* contextAttributes() const { return nullptr; }

protected:
    explicit AudioDevice(ALCdevice* device)
        : m_device(device)
    {
    }

private:
    ALCdevice* m_device;
};

class LoopbackAudioDevice final : public AudioDevice {
public:
    // 16-bit stereo at `sampleRate`; null when the loopback extension is missing.
    static std::unique_ptr<LoopbackAudioDevice> open(int32_t sampleRate = 44100);

    const ALCint* contextAttributes() const override { return m_attributes; }
    // Mixes `frames` stereo frames of the current context's sources.
    std::vector<int16_t> render(int32_t frames);
    int32_t sampleRate() const { return m_attributes[5]; }

private:
    LoopbackAudioDevice(ALCdevice* device, int32_t sampleRate);

    ALCint m_attributes[7];
};

} // namespace vorel
