#pragma once

#include "platform/core/Task.h"
#include "platform/core/Vector2.h"

#include <memory>
#include <string>

namespace VorlGames::VorlAudio {

class AudioCategory;

// A playable clip; the audio backend keys its data by name.
struct AudioClip {
    std::string name;
};

// A sound asset: which clip, how loud and at which pitch.
class Sound {
public:
    // The clip itself, or, when none is set, a resource path loaded on first use.
    std::shared_ptr<const AudioClip> directClip;
    std::string clipPath;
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

    // None when the clip cannot be found.
    std::shared_ptr<const AudioClip> GetAudioClip();
    Engine::Task<std::shared_ptr<const AudioClip>> GetAudioClipAsync();
    // The clip loaded from resources, if any is held.
    const std::shared_ptr<const AudioClip>& LoadedClip() const { return loadedClip_; }

    // Drops a clip loaded from resources; a direct clip stays.
    void ReleaseAsset();
    void ReleaseAssetOnStopIfNeeded() {
        if (releaseAssetOnStop) ReleaseAsset();
    }

private:
    std::shared_ptr<const AudioClip> loadedClip_;
};

}  // namespace VorlGames::VorlAudio
