#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Behaviour.h"

#include <memory>
#include <vector>

namespace Engine::Audio {

// Plays clips as state: what plays, where in the clip, and how loud it comes out. Audio runs on real
// time (a paused game's sounds go on), sped up by the pitch. A clip without loop stops at its end;
// one-shots play over whatever plays and end by themselves. Switching the source off stops it.
class AudioSource : public Behaviour {
public:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        float time;
    };

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    // Without a clip nothing plays.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1.0f);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // Seconds into the clip.
    float time() const { return time_; }
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    // The loudness that reaches the speakers: 0 when muted, else volume times the mixer group's gain.
    float EffectiveVolume() const;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    std::vector<OneShot> oneShots_;
};

}  // namespace Engine::Audio
