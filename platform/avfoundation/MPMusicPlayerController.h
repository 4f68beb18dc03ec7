// MPMusicPlayerController: the application music player, of which only the
// volume is used: one process-wide value from 0 to 1.
// REQUIRES: main thread only.
#pragma once

#include <algorithm>
#include <cmath>

namespace vorel {

class MPMusicPlayerController {
public:
    static MPMusicPlayerController& applicationMusicPlayer()
    {
        static MPMusicPlayerController player;
        return player;
    }

    float volume() const { return m_volume; }
    // Clamped to 0 ... 1; NaN is ignored.
    void setVolume(float volume)
    {
        if (!std::isnan(volume))
            m_volume = std::clamp(volume, 0.f, 1.f);
    }

private:
    float m_volume { 1 };
};

} // namespace vorel
