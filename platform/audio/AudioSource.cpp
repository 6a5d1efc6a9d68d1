/*
 * Keeps the playback state of one source and moves it on once a frame. Play, Pause, UnPause and
 * Stop switch two flags that are never both true, and Update advances the clip position and the
 * one-shots by the same pitched, unscaled step. One-shots have their own list and times, so they
 * run on while the main clip is paused.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/FloatMath.h"
#include "platform/core/Time.h"

#include <cmath>

namespace Engine::Audio {

void AudioSource::Play() {
    paused_ = false;
    time_ = 0.0f;
    playing_ = clip != nullptr;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
    // Update reads each entry's clip without a null check, so a null clip must never get into the
    // list.
    if (!oneShotClip || !isActiveAndEnabled()) return;
    oneShots_.push_back({std::move(oneShotClip), volumeScale, 0.0f});
}

float AudioSource::EffectiveVolume() const {
    if (mute) return 0.0f;
    float gain = outputAudioMixerGroup ? outputAudioMixerGroup->Attenuation() : 1.0f;
    return FloatMath::Clamp01(volume) * gain;
}

void AudioSource::Start() {
    if (playOnAwake && !playing_ && !paused_) Play();
}

void AudioSource::Update() {
    // The sign of the pitch is dropped: -2 moves the position forward as fast as 2.
    float step = Time::unscaledDeltaTime() * std::fabs(pitch);
    std::erase_if(oneShots_, [step](OneShot& s) {
        s.time += step;
        return s.time >= s.clip->length();
    });
    if (!playing_ || !clip) return;
    time_ += step;
    float length = clip->length();
    if (time_ < length) return;
    // A looping clip of unknown length (audio data not decoded) cannot reach its end: it plays on.
    if (loop)
        time_ = length > 0.0f ? std::fmod(time_, length) : 0.0f;
    else
        Stop();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace Engine::Audio
