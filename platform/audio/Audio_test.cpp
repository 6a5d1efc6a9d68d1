#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

namespace Engine::Audio {
namespace {

struct AudioTest : ::testing::Test {
    Testing::TestHost host;
    AudioSource& source = host.CreateObject("Speaker").AddComponent<AudioSource>();
};

TEST_F(AudioTest, ClipsPlayToTheirEndOrLoopOnRealTime) {
    source.clip = AudioClip::Create("Horn", 1.0f);
    host.Step(1, 0.25f);  // play on awake
    EXPECT_TRUE(source.isPlaying());
    Time::SetTimeScale(0.0f);  // the game pauses, the sound goes on
    host.Step(3, 0.25f);
    EXPECT_FALSE(source.isPlaying());
    Time::SetTimeScale(1.0f);

    source.loop = true;
    source.Play();
    host.Step(5, 0.25f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    source.Pause();
    host.Step(2, 0.25f);
    EXPECT_TRUE(source.isPaused());
    EXPECT_FLOAT_EQ(source.time(), 0.25f);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    source.sceneObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());

    // A looping clip without a known length plays on; without loop it ends at once.
    auto& unknown = host.CreateObject("Unknown").AddComponent<AudioSource>();
    unknown.clip = AudioClip::Create("Theme", 0.0f);
    unknown.loop = true;
    host.Step(3, 0.25f);
    EXPECT_TRUE(unknown.isPlaying());
    unknown.loop = false;
    host.Step(1, 0.25f);
    EXPECT_FALSE(unknown.isPlaying());

    auto& silent = host.CreateObject("Silent").AddComponent<AudioSource>();
    silent.Play();  // no clip
    EXPECT_FALSE(silent.isPlaying());
}

TEST_F(AudioTest, OneShotsPlayOverTheLoopAndEndByThemselves) {
    source.playOnAwake = false;
    source.clip = AudioClip::Create("Music", 60.0f);
    source.loop = true;
    source.Play();
    source.PlayOneShot(AudioClip::Create("Coin", 0.5f), 0.8f);
    source.PlayOneShot(nullptr);
    ASSERT_EQ(source.oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(source.oneShots()[0].volumeScale, 0.8f);
    host.Step(2, 0.25f);
    EXPECT_TRUE(source.oneShots().empty());
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, MixerParameterInDecibelsMutesRoutedSources) {
    auto mixer = AudioMixer::Create("Vehicle");
    auto engines = mixer->AddGroup("Engines");
    mixer->ExposeParameter("volume", mixer->master());
    source.outputAudioMixerGroup = engines;
    source.volume = 0.5f;
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.5f);

    EXPECT_TRUE(mixer->SetFloat("volume", -80.0f));
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.0f);
    float db = 1.0f;
    EXPECT_TRUE(mixer->GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    EXPECT_TRUE(mixer->SetFloat("volume", -6.0f));
    EXPECT_NEAR(source.EffectiveVolume(), 0.5f * 0.501f, 1e-3f);
    EXPECT_TRUE(mixer->SetFloat("volume", -200.0f));  // clamped to silence
    EXPECT_TRUE(mixer->GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    EXPECT_TRUE(mixer->ClearFloat("volume"));
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.5f);

    EXPECT_FALSE(mixer->SetFloat("pitch", 1.0f));
    EXPECT_FALSE(mixer->GetFloat("pitch", db));
    source.mute = true;
    EXPECT_FLOAT_EQ(source.EffectiveVolume(), 0.0f);
    EXPECT_EQ(mixer->FindGroup("Engines"), engines);
}

}  // namespace
}  // namespace Engine::Audio
