/*
 * Routes play, stop, pause, mute and volume requests to the audio channel of a category. Awake
 * builds an index from category to channel and gives each channel its source, so it must run
 * before any request. TryGetChannel resolves the category and logs a warning when there is none,
 * in which case the request is dropped. The music methods, PlaySfx and SetVolumeSfx replace a null
 * category with a default one; the others look it up as given.
 */
#include "studio/audio/AudioManager.h"

#include "platform/core/Debug.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/Sound.h"

namespace VorlGames::VorlAudio::Runtime::Scripts {

void AudioManager::Awake() {
    PersistentSingleton::Awake();
    // The base Awake settles which object is the instance. Any other stops here, with no index and
    // no channel sources.
    if (Instance() != this) return;
    channelLookup.clear();
    // emplace keeps the first entry, so if two channels share a category, only the first can be
    // reached. Positions are stored, so the index must be rebuilt if channels are removed or
    // reordered.
    for (std::size_t i = 0; i < channels.size(); ++i) channelLookup.emplace(channels[i].category, i);
    for (AudioChannel& channel : channels) channel.Initialize(transform());
}

bool AudioManager::TryGetChannel(const AudioCategory* category, AudioChannel*& channel) {
    channel = nullptr;
    // Matches by the category's address: two category objects with the same name are different
    // keys. Null is looked up like any other key.
    auto found = channelLookup.find(category);
    if (found == channelLookup.end()) {
        Engine::Debug::LogWarning("Not found existing audio channel for category " +
                                  (category ? category->name() : std::string()));
        return false;
    }
    channel = &channels[found->second];
    return true;
}

void AudioManager::PlaySfx(const std::shared_ptr<Sound>& sound, const AudioCategory* category) {
    // Only the one-shot form falls back to the default effects category. PlaySfxLoop has no
    // fallback, so its callers must name a category.
    PlayOneShotSound(sound, category ? category : defaultOneShotSfxCategory);
}

void AudioManager::PlayOneShotSound(const std::shared_ptr<Sound>& sound, const AudioCategory* category) {
    AudioChannel* channel;
    if (TryGetChannel(category, channel)) channel->PlayOneShotSound(sound);
}

void AudioManager::PlaySfxLoop(const std::shared_ptr<Sound>& sound, const AudioCategory* category) {
    AudioChannel* channel;
    if (TryGetChannel(category, channel)) PlaySoundLoop(channel, sound);
}

void AudioManager::PlayMusic(const std::shared_ptr<Sound>& sound, const AudioCategory* category) {
    AudioChannel* channel;
    if (TryGetChannel(category ? category : defaultMusicCategory, channel)) PlaySoundLoop(channel, sound);
}

Engine::Task<> AudioManager::PlayMusicAsync(std::shared_ptr<Sound> sound, const AudioCategory* category) {
    AudioChannel* channel;
    // Not a coroutine itself: the lookup and the stop happen during the call, and only loading the
    // clip is left to the returned task. An unknown category gives a task that is already
    // complete.
    if (!TryGetChannel(category ? category : defaultMusicCategory, channel)) return Engine::Tasks::CompletedTask();
    return PlaySoundLoopAsync(channel, std::move(sound));
}

void AudioManager::PlaySoundLoop(AudioChannel* channel, const std::shared_ptr<Sound>& sound) {
    if (!channel) return;
    // Ends and releases the previous loop before the new one takes the source. Playing the same
    // sound again therefore restarts it, and a null sound stops the channel and then logs a
    // warning.
    channel->Stop();
    channel->PlaySoundLoop(sound);
}

Engine::Task<> AudioManager::PlaySoundLoopAsync(AudioChannel* channel, std::shared_ptr<Sound> sound) {
    if (!channel) return Engine::Tasks::CompletedTask();
    // The old loop stops at once, so the channel has no loop while the new clip loads.
    channel->Stop();
    return channel->PlaySoundLoopAsync(std::move(sound));
}

void AudioManager::SetPauseMusic(bool value, const AudioCategory* category) {
    AudioChannel* channel;
    if (TryGetChannel(category ? category : defaultMusicCategory, channel)) channel->SetPause(value);
}

void AudioManager::StopMusic(const AudioCategory* category) {
    // Falls back to the music category when given none, which StopCategory called directly does
    // not do.
    StopCategory(category ? category : defaultMusicCategory);
}

void AudioManager::StopCategory(const AudioCategory* audioCategory) {
    AudioChannel* channel;
    if (TryGetChannel(audioCategory, channel)) channel->Stop();
}

void AudioManager::SetVolumeMusic(float value, const AudioCategory* category) {
    SetVolume(value, category ? category : defaultMusicCategory);
}

void AudioManager::SetVolumeSfx(float value, const AudioCategory* category) {
    // Shares its default with PlaySfx, so with no category both act on the same channel. A loop
    // started under another category keeps its volume.
    SetVolume(value, category ? category : defaultOneShotSfxCategory);
}

void AudioManager::SetVolume(float value, const AudioCategory* category) {
    AudioChannel* channel;
    if (TryGetChannel(category, channel)) channel->SetVolume(value);
}

void AudioManager::SetMute(const AudioCategory* category, bool value) {
    AudioChannel* channel;
    if (TryGetChannel(category, channel)) channel->SetMute(value);
}

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
