#pragma once

#include "platform/core/Behaviour.h"
#include "studio/audio/Sound.h"

#include <cstdint>
#include <memory>

namespace VorlGames::VorlAudio {

// The playing state of one channel: what the audio backend plays for it. One clip plays as the
// channel's own (music, loops); one-shots play over it.
class ChannelSource final : public Engine::Behaviour {
public:
    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1;
        float pitch = 1;
    };

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float volume = 1;
    float pitch = 1;

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }

    void Play() {
        playing_ = clip != nullptr;
        paused_ = false;
    }
    void Stop() {
        playing_ = false;
        paused_ = false;
    }
    void Pause() {
        if (playing_) paused_ = true;
    }
    void UnPause() { paused_ = false; }
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
        if (!oneShotClip) return;
        lastOneShot_ = OneShot{std::move(oneShotClip), volumeScale, pitch};
        ++oneShotCount_;
    }

    std::uint64_t oneShotCount() const { return oneShotCount_; }
    const OneShot& lastOneShot() const { return lastOneShot_; }

private:
    bool playing_ = false;
    bool paused_ = false;
    std::uint64_t oneShotCount_ = 0;
    OneShot lastOneShot_;
};

}  // namespace VorlGames::VorlAudio
