#pragma once

#include "platform/core/Task.h"
#include "platform/core/Vector2.h"
#include "studio/common/Asset.h"
#include "studio/common/GetAsset.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlAudio {

class AudioCategory;

// A playable clip; the audio backend keys its data by the asset's name.
class AudioClip : public Common::Asset {
public:
    static std::shared_ptr<AudioClip> FromText(std::string_view text, std::string_view name) {
        (void)text;
        auto clip = std::make_shared<AudioClip>();
        clip->SetName(std::string(name));
        return clip;
    }
};

// A sound asset: which clip, how loud and at which pitch.
class Sound : public Common::Asset {
public:
    Common::GetAsset<AudioClip> audioClipGetAsset;
    bool releaseAssetOnStop = false;
    const AudioCategory* audioCategory = nullptr;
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
    Engine::Task<std::shared_ptr<AudioClip>> GetAudioClipAsync() { return audioClipGetAsset.GetAsync(); }

    void ReleaseAsset() { audioClipGetAsset.ReleaseAsset(); }
    void ReleaseAssetOnStopIfNeeded() {
        if (releaseAssetOnStop) ReleaseAsset();
    }
};

}  // namespace VorlGames::VorlAudio
