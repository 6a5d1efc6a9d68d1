#pragma once

#include "game/core/DevicePerformanceBenchmark.h"
#include "game/core/GameInitializables.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>
#include <string_view>
#include <vector>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class AudioCategory;
}  // namespace VorlGames::VorlAudio::Runtime::Scripts

namespace Engine::Audio {
class AudioMixer;
}  // namespace Engine::Audio

namespace Tollmere {

// The player's settings (music, sounds, low graphics, camera rotation sensitivity) in the preference
// store, applied at start and on every change; starts the one-time device benchmark.
class SettingsManager final : public VorlGames::Common::PersistentSingleton<SettingsManager>,
                              public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    static constexpr std::string_view Music = "SettingsManager_Music";
    static constexpr std::string_view Sound = "SettingsManager_Sound";
    static constexpr std::string_view LowGraphic = "SettingsManager_LowGraphic";
    static constexpr std::string_view RotationSensitivity = "SettingsManager_RotationSensitivity";
    // The vehicle mixer's exposed volume, in decibels.
    static constexpr std::string_view VehicleMixerVolume = "volume";
    static constexpr float VehicleMixerOn = 0;
    static constexpr float VehicleMixerOff = -80;

    static inline Engine::Event<> RotationSensitivityChanged;

    // Scene settings.
    Engine::Ref<DevicePerformanceBenchmark> devicePerformanceBenchmark;
    bool defaultMusicState = true;
    const VorlGames::VorlAudio::Runtime::Scripts::AudioCategory* musicAudioCategory = nullptr;
    bool defaultSoundState = true;
    const VorlGames::VorlAudio::Runtime::Scripts::AudioCategory* soundAudioCategory = nullptr;
    // The categories read from data, kept alive.
    std::vector<std::shared_ptr<const VorlGames::VorlAudio::Runtime::Scripts::AudioCategory>> audioCategoryAssets;
    std::shared_ptr<Engine::Audio::AudioMixer> vehicleAudioMixer;
    bool defaultLowGraphicState = false;
    float defaultRotationSensitivityState = 1;
    float minRotationSensitivityState = 0.25f;
    float maxRotationSensitivityState = 1.75f;

    int InitializeOrder() const override { return GameInitializables::SETTINGS_MANAGER; }
    void Initialize() override;

    bool GetMusic() const;
    bool GetSound() const;
    bool GetLowGraphic() const;
    float GetRotationSensitivity() const;
    void SetMusic(bool value);
    void SetSound(bool value);
    void SetLowGraphic(bool value);
    // Stored unchanged: the slider's range is only the UI's.
    void SetRotationSensitivity(float value);
    float MinRotationSensitivity() const { return minRotationSensitivityState; }
    float MaxRotationSensitivity() const { return maxRotationSensitivityState; }

protected:
    void OnDestroy() override;

private:
    void ApplyMusic(bool value) const;
    void ApplySound(bool value) const;
    void OnBenchmarkFinished(BenchmarkResultType result);
    bool subscribed_ = false;
};

}  // namespace Tollmere
