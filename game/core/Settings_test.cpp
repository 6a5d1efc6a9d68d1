// The player's settings and their stored values, and the device benchmark that may lower the graphics.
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
    void SetUp() override {
        mixer->ExposeParameter("volume", mixer->master());
        // The engine starts on the normal level; low shows whether the settings applied theirs.
        QualitySettings::SetQualityLevel(0);
        Build();
    }
    void TearDown() override { QualitySettings::Reset(); }

    void Build() {
        Engine::ObjectBuildScope scope;
        auto& audioObject = host.CreateObject("Audio");
        audio = &audioObject.AddComponent<AudioManager>();
        audio->channels.resize(2);
        audio->channels[0].category = &music;
        audio->channels[1].category = &sound;
        auto& object = host.CreateObject("Settings");
        graphics = &object.AddComponent<GraphicManager>();
        benchmark = &object.AddComponent<DevicePerformanceBenchmark>();
        benchmark->_isEnabled = true;
        settings = &object.AddComponent<SettingsManager>();
        settings->devicePerformanceBenchmark = *benchmark;
        settings->musicAudioCategory = &music;
        settings->soundAudioCategory = &sound;
        settings->vehicleAudioMixer = mixer;
        objects = {&audioObject, &object};
    }

    void Restart() {
        ASSERT_TRUE(Preferences::Save().Ok());
        Preferences::Reload();
        for (Engine::SceneObject* object : objects) Engine::Object::DestroyAtOnce(object);
        Build();
    }

    float ChannelVolume(int index) const { return audio->channels[static_cast<std::size_t>(index)].volume; }
    float MixerVolume() const {
        float value = 1;
        EXPECT_TRUE(mixer->GetFloat("volume", value));
        return value;
    }

    AudioCategory music{"Music"};
    AudioCategory sound{"Sound"};
    std::shared_ptr<AudioMixer> mixer = AudioMixer::Create("Vehicles");
    Engine::Testing::TestHost host;
    AudioManager* audio = nullptr;
    GraphicManager* graphics = nullptr;
    DevicePerformanceBenchmark* benchmark = nullptr;
    SettingsManager* settings = nullptr;
    std::vector<Engine::SceneObject*> objects;
};

TEST_F(SettingsTest, DefaultsWithoutPreferences) {
    EXPECT_EQ(graphics->GetCameraLookDistance(), 0);  // nothing applied before the settings start
    benchmark->_isEnabled = false;
    settings->Initialize();
    EXPECT_TRUE(settings->GetMusic());
    EXPECT_TRUE(settings->GetSound());
    EXPECT_FALSE(settings->GetLowGraphic());
    EXPECT_EQ(settings->GetRotationSensitivity(), 1);
    EXPECT_EQ(graphics->GetQualityLevel(), 1);
    EXPECT_EQ(graphics->GetCameraLookDistance(), 100);
    EXPECT_EQ(ChannelVolume(0), 1);
    EXPECT_EQ(ChannelVolume(1), 1);
    EXPECT_EQ(MixerVolume(), 0);
    EXPECT_FALSE(Preferences::HasKey(SettingsManager::Music));  // applying writes no preference
}

TEST_F(SettingsTest, StoredValuesAndChanges) {
    Preferences::SetInt(SettingsManager::Music, 2);  // only 1 reads as on
    Preferences::SetInt(SettingsManager::Sound, 0);
    Restart();
    benchmark->_isEnabled = false;
    settings->Initialize();
    EXPECT_FALSE(settings->GetMusic());
    EXPECT_EQ(ChannelVolume(0), 0);
    // Sounds off at start mute the vehicle sounds too.
    EXPECT_EQ(ChannelVolume(1), 0);
    EXPECT_EQ(MixerVolume(), -80);
    auto& engineSound = host.CreateObject("Engine").AddComponent<Engine::Audio::AudioSource>();
    engineSound.outputAudioMixerGroup = mixer->master();
    EXPECT_EQ(engineSound.EffectiveVolume(), 0);

    settings->SetSound(true);
    EXPECT_EQ(Preferences::GetInt(SettingsManager::Sound), 1);
    EXPECT_EQ(ChannelVolume(1), 1);
    EXPECT_EQ(MixerVolume(), 0);
    EXPECT_EQ(engineSound.EffectiveVolume(), 1);
    settings->SetMusic(true);
    EXPECT_EQ(ChannelVolume(0), 1);

    int raised = 0;
    auto token = SettingsManager::RotationSensitivityChanged.Add([&] { ++raised; });
    settings->SetRotationSensitivity(5);  // no clamping
    SettingsManager::RotationSensitivityChanged.Remove(token);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(settings->GetRotationSensitivity(), 5);
    EXPECT_EQ(settings->MinRotationSensitivity(), 0.25f);
    EXPECT_EQ(settings->MaxRotationSensitivity(), 1.75f);

    int qualityChanges = 0;
    auto qualityToken = GraphicManager::QualityChanged.Add([&] { ++qualityChanges; });
    settings->SetLowGraphic(true);
    GraphicManager::QualityChanged.Remove(qualityToken);
    EXPECT_EQ(qualityChanges, 1);
    EXPECT_EQ(graphics->GetQualityLevel(), 0);
    EXPECT_EQ(graphics->GetCameraLookDistance(), 70);
}

TEST_F(SettingsTest, PoorBenchmarkSwitchesLowGraphicsOnceForGood) {
    Engine::Testing::LogCapture log;
    settings->Initialize();
    host.StepSeconds(12, 1 / 29.9f);
    EXPECT_EQ(Preferences::GetInt("BENCHMARK_RESULT", 0), 1);
    EXPECT_EQ(Preferences::GetInt(SettingsManager::LowGraphic, 0), 1);
    EXPECT_EQ(graphics->GetQualityLevel(), 0);
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "Device Benchmark Result: Poor"));

    // Turned off in the settings, low graphics stay off: the benchmark never runs again.
    settings->SetLowGraphic(false);
    Restart();
    int finished = 0;
    auto token = DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add([&](BenchmarkResultType) { ++finished; });
    settings->Initialize();
    host.StepSeconds(12, 1 / 20.f);
    DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(token);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(settings->GetLowGraphic());
    EXPECT_EQ(graphics->GetQualityLevel(), 1);
}

TEST_F(SettingsTest, BenchmarkWaitsOutFramesOfAStoppedClock) {
    std::vector<BenchmarkResultType> results;
    auto token = DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add([&](BenchmarkResultType r) { results.push_back(r); });
    benchmark->StartBenchmark();
    Engine::Time::SetTimeScale(0);
    host.Step(3, 1 / 40.f);  // the first sample falls due here
    Engine::Time::SetTimeScale(1);
    host.StepSeconds(9.5f, 1 / 40.f);
    EXPECT_TRUE(results.empty());  // ten samples a second apart: not done before
    host.StepSeconds(1, 1 / 40.f);
    DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(token);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], BenchmarkResultType::Good);  // 40 fps, not an infinite rate
    EXPECT_EQ(Preferences::GetInt("BENCHMARK_RESULT", 0), 2);
    EXPECT_FALSE(settings->GetLowGraphic());
}

TEST_F(SettingsTest, TuningThatStartsInAwakeRunsTheBenchmarkWithoutTheSettingsManager) {
    const struct {
        bool startInAwake;
        int stored;
    } cases[] = {{false, 0}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startInAwake);
        Preferences::DeleteAll();
        auto tuning = GameTuning::ParseBenchmark(
            std::string(R"({"isEnabled": true, "startDelay": 1, "benchmarkDurationInSeconds": 2, "startInAwake": )") +
                (c.startInAwake ? "true}" : "false}"),
            "Tuning/Benchmark");
        ASSERT_TRUE(tuning);
        tuning->ApplyTo(*benchmark);
        tuning->ApplyTo(*benchmark);  // applied again: still one run
        int finished = 0;
        auto token = DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add([&](BenchmarkResultType) { ++finished; });
        host.StepSeconds(4, 1 / 60.f);
        DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(token);
        EXPECT_EQ(finished, c.startInAwake ? 1 : 0);
        EXPECT_EQ(Preferences::GetInt("BENCHMARK_RESULT", 0), c.stored);
    }
}

TEST_F(SettingsTest, MixerWithoutTheVolumeParameterIsReported) {
    Engine::Testing::LogCapture log;
    settings->vehicleAudioMixer = AudioMixer::Create("Unrouted");
    settings->SetSound(false);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "exposes no parameter \"volume\""));
    EXPECT_EQ(ChannelVolume(1), 0);  // the sound channel is muted all the same
}

TEST(DevicePerformanceBenchmarkTest, ClassifiesByAverage) {
    const struct {
        double fps;
        BenchmarkResultType result;
    } cases[] = {{29.9, BenchmarkResultType::Poor}, {30, BenchmarkResultType::Good}, {49.99, BenchmarkResultType::Good},
                 {50, BenchmarkResultType::Great}, {0, BenchmarkResultType::Poor}};
    for (const auto& c : cases) EXPECT_EQ(DevicePerformanceBenchmark::Classify(c.fps), c.result) << c.fps;
}

TEST_F(SettingsTest, DisabledOrEmptyBenchmarkDoesNothing) {
    Engine::Testing::LogCapture log;
    benchmark->_isEnabled = false;
    benchmark->StartBenchmark();
    benchmark->_isEnabled = true;
    benchmark->_benchmarkDurationInSeconds = 0;
    benchmark->StartBenchmark();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "at least one sample"));
    host.StepSeconds(3);
    EXPECT_FALSE(Preferences::HasKey("BENCHMARK_RESULT"));
}

}  // namespace
}  // namespace Tollmere
