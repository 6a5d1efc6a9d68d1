#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Task.h"
#include "platform/core/Vector2.h"
#include "studio/common/Asset.h"
#include "studio/common/GetAsset.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlAudio::Runtime::Scripts {

class AudioCategory;

// What a clip file holds.
struct AudioClipFile {
    float length = 0;
};

// The engine's clip as a studio asset, so sounds can take it from the resources or addressable
// content: a WAV file (decoded), or a description of its length only (silent).
class AudioClip final : public Engine::Audio::AudioClip, public Common::Asset {
public:
    explicit AudioClip(std::string clipName = {}, float lengthSeconds = 0)
        : Engine::Audio::AudioClip(clipName, lengthSeconds) {
        SetName(std::move(clipName));
    }
    using Engine::Audio::AudioClip::name;

    // A clip description gives the clip's length: {"length": 1.5}; anything else is audio data of unknown length.
    static std::shared_ptr<AudioClip> FromText(std::string_view text, std::string_view name);
};

// A sound asset: which clip, how loud and at which pitch.
class Sound : public Common::Asset {
public:
    Common::GetAsset<AudioClip> audioClipGetAsset;
    bool releaseAssetOnStop = false;
    const AudioCategory* audioCategory = nullptr;
    std::shared_ptr<const AudioCategory> audioCategoryAsset;  // keeps a category read from data alive
    bool useRandomVolume = false;
    float defaultVolume = 1;
    Engine::Vector2 randomRangeVolume{0.9f, 1.0f};
    bool useRandomPitch = false;
    float defaultPitch = 1;
    Engine::Vector2 randomRangePitch{0.9f, 1.0f};

    const AudioCategory* GetAudioCategory() const { return audioCategory; }
    // Drawn anew on every call when random.
    float GetVolume() const;
    float GetPitch() const;

    // None when the clip cannot be resolved.
    std::shared_ptr<AudioClip> GetAudioClip() { return audioClipGetAsset.Get(); }
    // A clip that cannot be loaded ends the task with the error.
    Engine::Task<std::shared_ptr<AudioClip>> GetAudioClipAsync();

    void ReleaseAsset() { audioClipGetAsset.ReleaseAsset(); }
    void ReleaseAssetOnStopIfNeeded() {
        if (releaseAssetOnStop) ReleaseAsset();
    }
};

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
