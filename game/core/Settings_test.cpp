// The settings manager and the device performance benchmark.

#include "game/core/DevicePerformanceBenchmark.h"
#include "game/core/GameTuning.h"
#include "game/core/GraphicManager.h"
#include "game/core/SettingsManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/render/QualitySettings.h"
#include "platform/core/Time.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/AudioManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Tollmere {
namespace {

using Engine::Storage::Preferences;
using VorlGames::VorlAudio::Runtime::Scripts::AudioCategory;
using VorlGames::VorlAudio::Runtime::Scripts::AudioManager;
using Engine::Audio::AudioMixer;
using Engine::Render::QualitySettings;

// The settings with their neighbours: audio channels for music and sounds, the vehicle mixer, the
// graphics manager and the benchmark. Restart() destroys them and builds them again on the stored
// preferences, as the next start of the app would.
class SettingsTest : public ::testing::Test {
protected:
    // The mixer has to expose "volume" before a test changes the sound setting, because the
    // vehicle volume is set and read back under that name.
    void SetUp() override {
        mixer_->ExposeParameter("volume", mixer_->master());
        // The engine starts on the normal level; low shows whether the settings applied theirs.
        QualitySettings::SetQualityLevel(0);
        Build();
    }
    // The quality level is set through static calls and would outlast the fixture, so it is put
    // back for the next test.
    void TearDown() override { QualitySettings::Reset(); }

    // The build scope holds back Awake until it closes, so the components wake with their fields
    // already wired. Initialize is left to the tests, which can first store preferences or switch
    // the benchmark off.
    void Build() {
        Engine::ObjectBuildScope scope;
        auto& audioObject = host_.CreateObject("Audio");
        audio_ = &audioObject.AddComponent<AudioManager>();
        audio_->channels.resize(2);
        // ChannelVolume relies on this order: index 0 is music, index 1 is sounds.
        audio_->channels[0].category = &music_;
        audio_->channels[1].category = &sound_;
        auto& object = host_.CreateObject("Settings");
        graphics_ = &object.AddComponent<GraphicManager>();
        benchmark_ = &object.AddComponent<DevicePerformanceBenchmark>();
        // A test that does not want a measurement has to clear this before it calls Initialize,
        // and again after a Restart, which builds a new benchmark.
        benchmark_->_isEnabled = true;
        settings_ = &object.AddComponent<SettingsManager>();
        settings_->devicePerformanceBenchmark = *benchmark_;
        settings_->musicAudioCategory = &music_;
        settings_->soundAudioCategory = &sound_;
        settings_->vehicleAudioMixer = mixer_;
        // The mixer is not in this list, so it survives a Restart with the volume it had last.
        objects_ = {&audioObject, &object};
    }

    // Component pointers taken before this call are dead afterwards; the fixture's members are set
    // anew by Build. The old objects are destroyed at once rather than at the end of a frame, so
    // the old singletons are gone before their successors are built.
    void Restart() {
        // Saving first carries the values set so far through the reload. A failed ASSERT here
        // leaves this helper, not the calling test.
        ASSERT_TRUE(Preferences::Save().Ok());
        Preferences::Reload();
        for (Engine::SceneObject* object : objects_) Engine::Object::DestroyAtOnce(object);
        Build();
    }

    float ChannelVolume(int index) const { return audio_->channels[static_cast<std::size_t>(index)].volume; }
    // The start value 1 is neither the on level (0) nor the off level (-80), so a failed read
    // cannot pass for either.
    float MixerVolume() const {
        float value = 1;
        EXPECT_TRUE(mixer_->GetFloat("volume", value));
        return value;
    }

    // The categories are declared before host_ and so are destroyed after it: the components hold
    // plain pointers to them.
    AudioCategory music_{"Music"};
    AudioCategory sound_{"Sound"};
    std::shared_ptr<AudioMixer> mixer_ = AudioMixer::Create("Vehicles");
    Engine::Testing::TestHost host_;
    AudioManager* audio_ = nullptr;
    GraphicManager* graphics_ = nullptr;
    DevicePerformanceBenchmark* benchmark_ = nullptr;
    SettingsManager* settings_ = nullptr;
    std::vector<Engine::SceneObject*> objects_;
};

// With nothing stored, the getters have to fall back to the manager's default fields, and
// Initialize has to hand those same values to the audio channels, the mixer and the graphics
// manager.
TEST_F(SettingsTest, DefaultsWithoutPreferences) {
    EXPECT_EQ(graphics_->GetCameraLookDistance(), 0);  // nothing applied before the settings start
    benchmark_->_isEnabled = false;
    settings_->Initialize();
    EXPECT_TRUE(settings_->GetMusic());
    EXPECT_TRUE(settings_->GetSound());
    EXPECT_FALSE(settings_->GetLowGraphic());
    EXPECT_EQ(settings_->GetRotationSensitivity(), 1);
    // SetUp chose level 0, so a 1 here can only come from Initialize applying "low graphics off".
    EXPECT_EQ(graphics_->GetQualityLevel(), 1);
    EXPECT_EQ(graphics_->GetCameraLookDistance(), 100);
    EXPECT_EQ(ChannelVolume(0), 1);
    EXPECT_EQ(ChannelVolume(1), 1);
    // The mixer counts in decibels, where 0 is full volume and not silence.
    EXPECT_EQ(MixerVolume(), 0);
    EXPECT_FALSE(Preferences::HasKey(SettingsManager::Music));  // applying writes no preference
}

// Starts from stored values first, then changes each setting while running and checks that the
// change arrives without another Initialize.
TEST_F(SettingsTest, StoredValuesAndChanges) {
    Preferences::SetInt(SettingsManager::Music, 2);  // only 1 reads as on
    Preferences::SetInt(SettingsManager::Sound, 0);
    Restart();
    benchmark_->_isEnabled = false;
    settings_->Initialize();
    EXPECT_FALSE(settings_->GetMusic());
    EXPECT_EQ(ChannelVolume(0), 0);
    // Sounds off at start mute the vehicle sounds too.
    EXPECT_EQ(ChannelVolume(1), 0);
    EXPECT_EQ(MixerVolume(), -80);
    // A source routed through the mixer shows what is really heard. By the formula, -80 dB is a
    // factor of 10^(-80/20) = 0.0001, but exactly 0 is expected, so this level counts as silence.
    auto& engineSound = host_.CreateObject("Engine").AddComponent<Engine::Audio::AudioSource>();
    engineSound.outputAudioMixerGroup = mixer_->master();
    EXPECT_EQ(engineSound.EffectiveVolume(), 0);

    settings_->SetSound(true);
    EXPECT_EQ(Preferences::GetInt(SettingsManager::Sound), 1);
    EXPECT_EQ(ChannelVolume(1), 1);
    EXPECT_EQ(MixerVolume(), 0);
    EXPECT_EQ(engineSound.EffectiveVolume(), 1);
    settings_->SetMusic(true);
    EXPECT_EQ(ChannelVolume(0), 1);

    // The event is static and the handler captures a local counter, so it has to be removed before
    // the test ends.
    int raised = 0;
    auto token = SettingsManager::RotationSensitivityChanged.Add([&] { ++raised; });
    // 5 lies far above the maximum of 1.75 and still has to come back unchanged.
    settings_->SetRotationSensitivity(5);  // no clamping
    SettingsManager::RotationSensitivityChanged.Remove(token);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(settings_->GetRotationSensitivity(), 5);
    EXPECT_EQ(settings_->MinRotationSensitivity(), 0.25f);
    EXPECT_EQ(settings_->MaxRotationSensitivity(), 1.75f);

    int qualityChanges = 0;
    auto qualityToken = GraphicManager::QualityChanged.Add([&] { ++qualityChanges; });
    settings_->SetLowGraphic(true);
    GraphicManager::QualityChanged.Remove(qualityToken);
    // One change of the setting raises one event, although both the quality level and the look
    // distance change with it.
    EXPECT_EQ(qualityChanges, 1);
    EXPECT_EQ(graphics_->GetQualityLevel(), 0);
    EXPECT_EQ(graphics_->GetCameraLookDistance(), 70);
}

// Follows a poor result from the measurement through the settings manager into the preferences and
// the graphics, then checks that the player's later choice survives a restart.
TEST_F(SettingsTest, PoorBenchmarkSwitchesLowGraphicsOnceForGood) {
    Engine::Testing::LogCapture log;
    settings_->Initialize();
    // 29.9 fps lies just under the limit of 30, and 12 seconds are enough for the default run of
    // ten samples.
    host_.StepSeconds(12, 1 / 29.9f);
    // The result is stored as a number: 1 for Poor here, 2 for Good and 3 for Great in the tests
    // below.
    EXPECT_EQ(Preferences::GetInt("BENCHMARK_RESULT", 0), 1);
    EXPECT_EQ(Preferences::GetInt(SettingsManager::LowGraphic, 0), 1);
    EXPECT_EQ(graphics_->GetQualityLevel(), 0);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "Device Benchmark Result: Poor"));

    // Turned off in the settings, low graphics stay off: the benchmark never runs again.
    settings_->SetLowGraphic(false);
    // The restart keeps both the stored result and the low graphics setting just turned off.
    Restart();
    int finished = 0;
    auto token = DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add([&](BenchmarkResultType) { ++finished; });
    settings_->Initialize();
    // 20 fps would count as Poor, so a second run would show twice: in the counter and as low
    // graphics switched back on.
    host_.StepSeconds(12, 1 / 20.f);
    DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(token);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(settings_->GetLowGraphic());
    EXPECT_EQ(graphics_->GetQualityLevel(), 1);
}

TEST_F(SettingsTest, BenchmarkWaitsOutFramesOfAStoppedClock) {
    std::vector<BenchmarkResultType> results;
    auto token =
        DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add([&](BenchmarkResultType r) { results.push_back(r); });
    benchmark_->StartBenchmark();
    // With the clock stopped a frame takes no game time, and a rate taken from it would be
    // infinite. One such sample would lift the average past 50 and turn Good into Great.
    Engine::Time::SetTimeScale(0);
    host_.Step(3, 1 / 40.f);  // the first sample falls due here
    Engine::Time::SetTimeScale(1);
    host_.StepSeconds(9.5f, 1 / 40.f);
    EXPECT_TRUE(results.empty());  // ten samples a second apart: not done before
    // 9.5 seconds fall just short of the end and 10.5 just past it, which pins the run to about
    // ten seconds of running clock.
    host_.StepSeconds(1, 1 / 40.f);
    DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(token);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], BenchmarkResultType::Good);  // 40 fps, not an infinite rate
    EXPECT_EQ(Preferences::GetInt("BENCHMARK_RESULT", 0), 2);
    EXPECT_FALSE(settings_->GetLowGraphic());
}

TEST_F(SettingsTest, TuningThatStartsInAwakeRunsTheBenchmarkWithoutTheSettingsManager) {
    // In the first case nothing runs, so the stored 0 is just the default passed to GetInt. In the
    // second, 60 fps is above the limit of 50 and is stored as 3.
    const struct {
        bool startInAwake;
        int stored;
    } cases[] = {{false, 0}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startInAwake);
        // A result left in the preferences would keep the benchmark from running.
        Preferences::DeleteAll();
        auto tuning = GameTuning::ParseBenchmark(
            std::string(R"({"isEnabled": true, "startDelay": 1, "benchmarkDurationInSeconds": 2, "startInAwake": )") +
                (c.startInAwake ? "true}" : "false}"),
            "Tuning/Benchmark");
        ASSERT_TRUE(tuning);
        // SetUp has already built the component, so applying the tuning has to start the run
        // itself.
        tuning->ApplyTo(*benchmark_);
        tuning->ApplyTo(*benchmark_);  // applied again: still one run
        int finished = 0;
        auto token = DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add([&](BenchmarkResultType) { ++finished; });
        // One second of delay and two of measuring end at 3 seconds, inside the 4 stepped here.
        host_.StepSeconds(4, 1 / 60.f);
        DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(token);
        EXPECT_EQ(finished, c.startInAwake ? 1 : 0);
        EXPECT_EQ(Preferences::GetInt("BENCHMARK_RESULT", 0), c.stored);
    }
}

TEST_F(SettingsTest, MixerWithoutTheVolumeParameterIsReported) {
    Engine::Testing::LogCapture log;
    // This mixer gets no ExposeParameter call, unlike the fixture's own. SetSound is also used
    // here without Initialize before it.
    settings_->vehicleAudioMixer = AudioMixer::Create("Unrouted");
    settings_->SetSound(false);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "exposes no parameter \"volume\""));
    EXPECT_EQ(ChannelVolume(1), 0);  // the sound channel is muted all the same
}

// The lower limits belong to the better class: 29.9 is Poor and 30 is Good, 49.99 is Good and 50
// is Great. An average of 0 is a valid input and counts as Poor.
TEST(DevicePerformanceBenchmarkTest, ClassifiesByAverage) {
    const struct {
        double fps;
        BenchmarkResultType result;
    } cases[] = {{29.9, BenchmarkResultType::Poor},
                 {30, BenchmarkResultType::Good},
                 {49.99, BenchmarkResultType::Good},
                 {50, BenchmarkResultType::Great},
                 {0, BenchmarkResultType::Poor}};
    for (const auto& c : cases) EXPECT_EQ(DevicePerformanceBenchmark::Classify(c.fps), c.result) << c.fps;
}

TEST_F(SettingsTest, DisabledOrEmptyBenchmarkDoesNothing) {
    Engine::Testing::LogCapture log;
    benchmark_->_isEnabled = false;
    benchmark_->StartBenchmark();
    benchmark_->_isEnabled = true;
    // A duration of 0 leaves no sample to average, so the start is refused with an error.
    benchmark_->_benchmarkDurationInSeconds = 0;
    benchmark_->StartBenchmark();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "at least one sample"));
    host_.StepSeconds(3);
    // HasKey is asked because GetInt would answer a missing key with its default.
    EXPECT_FALSE(Preferences::HasKey("BENCHMARK_RESULT"));
}

}  // namespace
}  // namespace Tollmere
