#pragma once

#include "platform/core/Task.h"
#include "studio/audio/AudioChannel.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace VorlGames::VorlAudio::Runtime::Scripts {

class AudioCategory;
class Sound;

// Plays every sound of the game on channels named by category assets. Set the fields before the
// object wakes (inside an ObjectBuildScope): the channels' sources are made then.
class AudioManager final : public Common::PersistentSingleton<AudioManager> {
public:
    const AudioCategory* defaultMusicCategory = nullptr;
    const AudioCategory* defaultOneShotSfxCategory = nullptr;
    std::vector<AudioChannel> channels;
    std::vector<std::shared_ptr<const AudioCategory>> categoryAssets;  // the defaults read from data, kept alive

    // A null category means the default named in each comment.
    void PlaySfx(const std::shared_ptr<Sound>& sound, const AudioCategory* category = nullptr);  // one-shot default
    void PlayOneShotSound(const std::shared_ptr<Sound>& sound, const AudioCategory* category);
    void PlaySfxLoop(const std::shared_ptr<Sound>& sound, const AudioCategory* category);
    void PlayMusic(const std::shared_ptr<Sound>& sound, const AudioCategory* category = nullptr);  // music default
    Engine::Task<> PlayMusicAsync(std::shared_ptr<Sound> sound, const AudioCategory* category = nullptr);
    void PlaySoundLoop(AudioChannel* channel, const std::shared_ptr<Sound>& sound);
    Engine::Task<> PlaySoundLoopAsync(AudioChannel* channel, std::shared_ptr<Sound> sound);
    void SetPauseMusic(bool value, const AudioCategory* category = nullptr);
    void StopMusic(const AudioCategory* category = nullptr);
    void StopCategory(const AudioCategory* audioCategory);
    void SetVolumeMusic(float value, const AudioCategory* category = nullptr);
    void SetVolumeSfx(float value, const AudioCategory* category = nullptr);
    void SetVolume(float value, const AudioCategory* category);
    void SetMute(const AudioCategory* category, bool value);
    // Warns on a miss.
    bool TryGetChannel(const AudioCategory* category, AudioChannel*& channel);

protected:
    void Awake() override;

private:
    std::unordered_map<const AudioCategory*, std::size_t> channelLookup;
};

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
