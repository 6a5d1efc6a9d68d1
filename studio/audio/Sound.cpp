#include "studio/audio/Sound.h"

#include "platform/core/Random.h"

namespace VorlGames::VorlAudio {

float Sound::GetVolume() const {
    return useRandomVolume ? Engine::Random::Range(randomRangeVolume.x, randomRangeVolume.y) : defaultVolume;
}

float Sound::GetPitch() const {
    return useRandomPitch ? Engine::Random::Range(randomRangePitch.x, randomRangePitch.y) : defaultPitch;
}

}  // namespace VorlGames::VorlAudio
