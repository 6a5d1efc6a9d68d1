/*
 * Plays sounds through one audio source per channel, scaling each sound's own volume by the
 * channel's. Initialize must run first, since playback does nothing while the source is missing. A
 * loop becomes the current sound, which SetVolume rescales and Stop ends and releases; one-shots
 * leave it alone.
 */
#include "studio/audio/AudioChannel.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/Sound.h"

namespace VorlGames::VorlAudio::Runtime::Scripts {

std::shared_ptr<AudioCategory> AudioCategory::FromText(std::string_view, std::string_view name) {
    return std::make_shared<AudioCategory>(Engine::ResourceAssets::NameOf(name));
}

std::string AudioChannel::CategoryName() const { return category ? category->name() : std::string(); }

void AudioChannel::Initialize(Engine::Transform& parent) {
    Engine::SceneObject& object = Engine::SceneObject::Create(CategoryName(), parent);
    Engine::Audio::AudioSource& created = object.AddComponent<Engine::Audio::AudioSource>();
    created.loop = false;
    // Keeps the new source silent until a play method gives it a clip.
    created.playOnAwake = false;
    source = created;
}

void AudioChannel::SetVolume(float value) {
    // Stored even without a source, so the next sound played uses it.
    volume = value;
    Engine::Audio::AudioSource* s = source.get();
    if (!s) return;
    s->volume = value;
    // With a loop running, the source gets the product: a sound at 0.5 on a channel set to 0.8
    // plays at 0.4.
    if (currentSound) s->volume = currentSound->GetVolume() * value;
}

void AudioChannel::PlaySoundLoop(const std::shared_ptr<Sound>& sound) {
    if (!sound) {
        Engine::Debug::LogWarning("Try to play loop sound on channel category " + CategoryName() +
                                  " but variable sound is null!");
        return;
    }
    Engine::Audio::AudioSource* s = source.get();
    if (!s) return;
    s->loop = true;
    s->pitch = sound->GetPitch();
    s->volume = sound->GetVolume() * volume;
    s->clip = sound->GetAudioClip();
    s->Play();
    // Recorded only once playback has started; with no source, the previous current sound stays.
    currentSound = sound;
}

// Takes the sound by value because a coroutine outlives the caller's reference once it suspends.
// The channel itself must also stay in place until the task ends, as its fields are used after the
// wait.
Engine::Task<> AudioChannel::PlaySoundLoopAsync(std::shared_ptr<Sound> sound) {
    if (!sound) {
        Engine::Debug::LogWarning("Try to play async loop sound on channel category " + CategoryName() +
                                  " but variable sound is null!");
        co_return;
    }
    // The copied reference keeps the checks before and after the wait on the same source.
    Engine::Ref<Engine::Audio::AudioSource> target = source;
    if (Engine::Audio::AudioSource* s = target.get()) {
        s->loop = true;
        s->pitch = sound->GetPitch();
        s->volume = sound->GetVolume() * volume;
    }
    std::shared_ptr<AudioClip> clip = co_await sound->GetAudioClipAsync();
    // The channel's object may have gone while the clip loaded.
    Engine::Audio::AudioSource* s = target.get();
    if (!s) co_return;
    s->clip = std::move(clip);
    s->Play();
    currentSound = sound;
}

void AudioChannel::PlayOneShotSound(const std::shared_ptr<Sound>& sound) {
    if (!sound) {
        Engine::Debug::LogWarning("Try to play one shot sound on channel category " + CategoryName() +
                                  " but variable sound is null!");
        return;
    }
    Engine::Audio::AudioSource* s = source.get();
    if (!s) return;
    s->pitch = sound->GetPitch();
    s->PlayOneShot(sound->GetAudioClip(), sound->GetVolume() * volume);
}

void AudioChannel::SetMute(bool value) {
    // Leaves the volume alone, so unmuting brings back the earlier level.
    if (Engine::Audio::AudioSource* s = source.get()) s->mute = value;
}

void AudioChannel::SetPause(bool value) {
    Engine::Audio::AudioSource* s = source.get();
    if (!s) return;
    // Pausing keeps the clip and the current sound, so playback can resume; Stop drops both.
    if (value)
        s->Pause();
    else
        s->UnPause();
}

void AudioChannel::Stop() {
    if (!currentSound) return;
    if (Engine::Audio::AudioSource* s = source.get()) {
        s->Stop();
        // The source lets go of the clip before the sound is told to release its asset, so it is
        // not left holding released audio.
        s->clip.reset();
    }
    currentSound->ReleaseAssetOnStopIfNeeded();
    // Makes a second Stop return at the first check, so the asset is released once per loop. The
    // release happens even if the source has gone.
    currentSound.reset();
}

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
