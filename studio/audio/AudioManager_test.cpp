// The audio manager: channels and their sources, sounds and music, volumes, and what a missing one gives.
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/DataAsset.h"
#include "platform/storage/Resources.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/AudioManager.h"
#include "studio/audio/MusicPlayer.h"
#include "studio/audio/SceneTypes.h"
#include "studio/audio/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace VorlGames::VorlAudio::Runtime::Scripts {
namespace {

using Components::MusicPlayer;

using Engine::Testing::LogCapture;

// Puts the clip in directAsset, which a GetAsset left on its default method returns as it is, so
// these sounds play without any resource root being set.
std::shared_ptr<Sound> MakeSound(const char* clip, float volume = 1) {
    auto sound = std::make_shared<Sound>();
    sound->audioClipGetAsset.directAsset = AudioClip::FromText("", clip);
    sound->defaultVolume = volume;
    return sound;
}

// A manager with music, effects and a second channel that repeats the effects category.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scope holds back the manager's waking until SetUp returns. Without it AddComponent
        // would wake the manager while its channel list is still empty, and no sources would be
        // made for the channels set below.
        Engine::ObjectBuildScope scope;
        auto& object = host_.CreateObject("Audio");
        manager_ = &object.AddComponent<AudioManager>();
        manager_->defaultMusicCategory = &music_;
        manager_->defaultOneShotSfxCategory = &sfx_;
        manager_->channels.resize(3);
        manager_->channels[0].category = &music_;
        manager_->channels[1].category = &sfx_;
        // This repeats the category of channel 1 on purpose: the lookup holds one index per
        // category, and the tests expect it to be that of the first channel.
        manager_->channels[2].category = &sfx_;
    }

    // Index 0 is music, 1 and 2 are effects. The source pointer is dereferenced unchecked, so call
    // this after SetUp has ended and the manager is awake.
    Engine::Audio::AudioSource& Source(int index) {
        return *manager_->channels[static_cast<std::size_t>(index)].source;
    }

    // The channels point at these categories without owning them. Being declared before host_,
    // they are destroyed after it and so outlive the manager.
    AudioCategory music_{"Music"};
    AudioCategory sfx_{"Sfx"};
    // No channel is given this category, so looking it up is a sure miss.
    AudioCategory loops_{"Loops"};
    Engine::Testing::TestHost host_;
    AudioManager* manager_ = nullptr;
};

TEST_F(AudioManagerTest, ChannelsGetSourcesAndTheFirstOfACategoryAnswers) {
    EXPECT_EQ(AudioManager::Instance(), manager_);
    ASSERT_TRUE(manager_->channels[2].source);
    // Sources are made per channel and not per category: three children for two categories.
    EXPECT_EQ(manager_->transform().childCount(), 3);
    EXPECT_EQ(manager_->transform().GetChild(0)->name(), "Music");
    // Each channel's object carries exactly its own engine source, silent until asked.
    for (int i = 0; i < 3; ++i) {
        Engine::SceneObject& child = manager_->transform().GetChild(i)->sceneObject();
        EXPECT_EQ(child.GetComponents<Engine::Audio::AudioSource>().size(), 1u);
        EXPECT_EQ(child.GetComponent<Engine::Audio::AudioSource>(), &Source(i));
    }
    EXPECT_FALSE(Source(0).loop);
    EXPECT_FALSE(Source(0).playOnAwake);

    // With no category given, the call falls back to the one-shot default. That category fits
    // channels 1 and 2, and the sound must land on channel 1 alone.
    manager_->PlaySfx(MakeSound("click", 0.5f));
    ASSERT_EQ(Source(1).oneShots().size(), 1u);
    EXPECT_EQ(Source(1).oneShots().back().clip->name(), "click");
    // The channel volume is still untouched, so the scale is the sound's own 0.5.
    EXPECT_FLOAT_EQ(Source(1).oneShots().back().volumeScale, 0.5f);
    EXPECT_EQ(Source(2).oneShots().size(), 0u);
}

TEST_F(AudioManagerTest, MissingChannelOrSoundOnlyWarns) {
    LogCapture log;
    // PlaySfxLoop has no default category, so null is looked up as it stands and misses.
    manager_->PlaySfxLoop(MakeSound("engine"), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "Not found existing audio channel for category "));
    manager_->SetVolume(0.3f, &loops_);
    EXPECT_EQ(log.Count("Not found existing audio channel for category Loops"), 1);
    // Here the channel is found through the music default and the sound is what is missing, so the
    // warning names the category and the source stays stopped.
    manager_->PlayMusic(nullptr);
    EXPECT_EQ(log.Count("Try to play loop sound on channel category Music but variable sound is null!"), 1);
    EXPECT_FALSE(Source(0).isPlaying());
    manager_->PlaySfx(nullptr);
    EXPECT_EQ(log.Count("Try to play one shot sound on channel category Sfx but variable sound is null!"), 1);
}

TEST_F(AudioManagerTest, MusicLoopsAndChannelVolumeRedrawsItsVolume) {
    auto theme = MakeSound("theme");
    theme->useRandomVolume = true;
    // Equal ends make the random draw predictable: Range(0.5, 0.5) can give nothing but 0.5.
    theme->randomRangeVolume = {0.5f, 0.5f};
    manager_->PlayMusic(theme);
    EXPECT_TRUE(Source(0).isPlaying());
    EXPECT_TRUE(Source(0).loop);
    EXPECT_FLOAT_EQ(Source(0).volume, 0.5f);
    host_.Step(3, 1 / 30.f);  // a clip of unknown length still loops
    EXPECT_TRUE(Source(0).isPlaying());

    manager_->SetVolume(0, &music_);
    EXPECT_FLOAT_EQ(Source(0).volume, 0);
    // Changing the range while the loop plays shows whether the next volume change draws again.
    // The result is 1 * 0.8 = 0.8; a remembered first draw would give 0.5, and scaling the
    // source's present volume would stay at 0.
    theme->randomRangeVolume = {0.8f, 0.8f};
    manager_->SetVolumeMusic(1);
    EXPECT_FLOAT_EQ(Source(0).volume, 0.8f);

    manager_->SetPauseMusic(true);
    EXPECT_TRUE(Source(0).isPaused());
    // Lifting the pause resumes the same loop, with no second PlayMusic call.
    manager_->SetPauseMusic(false);
    EXPECT_TRUE(Source(0).isPlaying());

    // A one-shot channel has no current sound, so stopping it changes nothing.
    manager_->StopCategory(&sfx_);
    manager_->StopMusic();
    EXPECT_FALSE(Source(0).isPlaying());
    // Stopping also lets go of the clip and the current sound, so the channel no longer holds on
    // to either.
    EXPECT_EQ(Source(0).clip, nullptr);
    EXPECT_EQ(manager_->channels[0].currentSound, nullptr);
}

TEST_F(AudioManagerTest, ReplacedMusicReleasesItsClipWhenAsked) {
    Engine::Testing::TempFolder resources;
    // The text "x" neither starts with RIFF nor opens with a brace, so FromText makes a clip of
    // length 0 named after its path. That is enough here, since the test looks at names and
    // caching.
    resources.Write("Audio/theme.ogg", "x");
    resources.Write("Audio/drive.ogg", "x");
    // The resource root is shared by the whole process, so it is put back at the end for the tests
    // that follow.
    const auto previousRoot = Engine::Storage::Resources::Root();
    Engine::Storage::Resources::SetRoot(resources.path());

    auto first = std::make_shared<Sound>();
    first->audioClipGetAsset = Common::GetAsset<AudioClip>("Audio/theme.ogg");
    first->releaseAssetOnStop = true;
    auto second = std::make_shared<Sound>();
    second->audioClipGetAsset = Common::GetAsset<AudioClip>("Audio/drive.ogg");
    second->releaseAssetOnStop = true;

    manager_->PlayMusic(first);
    // The clip has to be cached at this point, or finding the cache empty after the swap would
    // prove nothing.
    ASSERT_TRUE(first->audioClipGetAsset.CachedAsset());
    auto task = manager_->PlayMusicAsync(second);
    // The load finishes inside the call, so the checks below need no host step.
    EXPECT_TRUE(task.IsCompleted());
    // Starting the second sound stops the first, whose releaseAssetOnStop then empties its cache.
    EXPECT_EQ(first->audioClipGetAsset.CachedAsset(), nullptr);
    EXPECT_EQ(Source(0).clip->name(), "Audio/drive.ogg");
    EXPECT_EQ(manager_->channels[0].currentSound, second);
    Engine::Storage::Resources::SetRoot(previousRoot);
}

TEST_F(AudioManagerTest, MusicPlayerStartsOnStartAndSecondManagerGoes) {
    auto theme = MakeSound("theme");
    auto& object = host_.CreateObject("Music");
    auto& player = object.AddComponent<MusicPlayer>();
    // Setting the sound after AddComponent is early enough, because the player reads it in Start,
    // which runs during the step below.
    player.musicSound = theme;
    auto& other = host_.CreateObject("Audio2");
    // The instance is already taken when this manager wakes, so it destroys its own object and
    // leaves the first in place.
    other.AddComponent<AudioManager>();
    host_.Step();
    EXPECT_EQ(manager_->channels[0].currentSound, theme);
    EXPECT_EQ(AudioManager::Instance(), manager_);
    EXPECT_EQ(Engine::SceneObject::Find("Audio2"), nullptr);
}

TEST_F(AudioManagerTest, AnAsyncLoopWhoseClipFailsEndsWithTheErrorAndLeavesTheChannelSetUp) {
    LogCapture log;
    auto sound = std::make_shared<Sound>();
    sound->audioClipGetAsset = Common::GetAsset<AudioClip>("Audio/missing");
    sound->defaultVolume = 0.5f;
    sound->defaultPitch = 1.2f;
    manager_->SetVolumeMusic(0.8f);
    // The missing clip must not throw out of this call: the error travels in the returned task.
    auto task = manager_->PlayMusicAsync(sound);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(task.Exception()), std::runtime_error);
    Engine::Audio::AudioSource& source = Source(0);
    // Loop, pitch and volume are applied before the clip is awaited, so they remain after the
    // failure, while clip and current sound are not set. The volume is 0.5 from the sound times
    // 0.8 from the channel, which gives 0.4.
    EXPECT_TRUE(source.loop);
    EXPECT_FLOAT_EQ(source.pitch, 1.2f);
    EXPECT_FLOAT_EQ(source.volume, 0.4f);
    EXPECT_EQ(source.clip, nullptr);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(manager_->channels[0].currentSound, nullptr);
}

TEST_F(AudioManagerTest, AOneShotOverLoopingMusicScalesByTheChannelAndRetunesTheLoop) {
    auto theme = MakeSound("theme", 0.8f);
    manager_->PlayMusic(theme);
    manager_->SetVolumeMusic(0.5f);
    auto ping = std::make_shared<Sound>();
    ping->audioClipGetAsset.directAsset = std::make_shared<AudioClip>("ping", 2.0f);
    ping->defaultVolume = 0.6f;
    ping->defaultPitch = 1.5f;
    manager_->PlayOneShotSound(ping, &music_);
    Engine::Audio::AudioSource& source = Source(0);
    ASSERT_EQ(source.oneShots().size(), 1u);
    // The one-shot's 0.6 times the channel's 0.5 gives 0.3. The loop keeps its own product, 0.8 *
    // 0.5 = 0.4, checked at the end.
    EXPECT_FLOAT_EQ(source.oneShots()[0].volumeScale, 0.3f);
    // The source has one pitch for both, so the one-shot's 1.5 also changes the loop that is
    // playing under it.
    EXPECT_FLOAT_EQ(source.pitch, 1.5f);
    EXPECT_TRUE(source.loop);
    EXPECT_EQ(source.clip->name(), "theme");
    EXPECT_EQ(manager_->channels[0].currentSound, theme);
    EXPECT_FLOAT_EQ(source.volume, 0.4f);
}

TEST_F(AudioManagerTest, TheShippedSoundsAreWavClipsThatDecode) {
    const auto previousRoot = Engine::Storage::Resources::Root();
    Engine::Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data");
    // Registration has to come before ReadInto, which needs the field names of Sound to fill it.
    RegisterSceneTypes();
    Engine::Testing::LogCapture log;
    const auto sounds = Engine::Storage::Resources::LoadAll("VorlGames/VorlAudio/Sounds");
    // Without a lower bound, a wrong root would give an empty list and the loop would pass without
    // checking anything.
    EXPECT_GE(sounds.size(), 11u);
    for (const std::string& path : sounds) {
        // A fresh Sound per file keeps values of the previous one from showing through where a
        // file leaves a field out.
        Sound sound;
        ASSERT_TRUE(Engine::DataAsset::ReadInto(*Engine::Storage::Resources::LoadText(path), path, sound)) << path;
        auto clip = sound.GetAudioClip();
        ASSERT_NE(clip, nullptr) << path;
        // FromText returns a clip even when a WAV cannot be decoded, so the null check is not
        // enough; such a clip has no frames and fails here.
        EXPECT_GT(clip->frameCount(), 1000u) << path;
        EXPECT_GT(clip->length(), 0.1f) << path;
        // One sample beyond 0.1 in either direction is enough to tell a real sound from decoded
        // silence.
        EXPECT_TRUE(std::any_of(clip->samples().begin(), clip->samples().end(), [](float v) {
            return std::fabs(v) > 0.1f;
        })) << path;
    }
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
    Engine::Storage::Resources::SetRoot(previousRoot);
}

}  // namespace
}  // namespace VorlGames::VorlAudio::Runtime::Scripts
