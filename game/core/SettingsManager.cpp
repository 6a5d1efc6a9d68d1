/*
 * Reads the player's switches and rotation sensitivity from Preferences, falling back to the
 * defaults, and pushes the switches to the audio and graphics managers. Setters save the value
 * first and then apply or announce it. Initialize applies the saved values and starts the
 * benchmark, whose poor result turns low graphics on through the same setter.
 */
#include "game/core/SettingsManager.h"

#include "game/core/GraphicManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Debug.h"
#include "platform/storage/Preferences.h"
#include "studio/audio/AudioManager.h"

namespace Tollmere {

using Engine::Storage::Preferences;

namespace {
bool ReadSwitch(std::string_view key, bool defaultValue) {
    // The default counts only while the key is missing: a stored 0 gives false even when the
    // default is true, as does any number other than 1.
    return Preferences::HasKey(key) ? Preferences::GetInt(key) == 1 : defaultValue;
}
}  // namespace

void SettingsManager::Initialize() {
    // Initialize calls the Apply methods and not the setters, so switches the player never touched
    // follow their defaults without being written.
    ApplyMusic(GetMusic());
    ApplySound(GetSound());
    if (GraphicManager* graphics = GraphicManager::Instance()) graphics->SetLowGraphic(GetLowGraphic());
    // The flag keeps a second Initialize from adding the handler twice. Subscribing comes before
    // StartBenchmark so that even a result raised at once is heard.
    if (!subscribed_) {
        DevicePerformanceBenchmark::e_OnBenchmarkFinished.Add(this, &SettingsManager::OnBenchmarkFinished);
        subscribed_ = true;
    }
    if (DevicePerformanceBenchmark* benchmark = devicePerformanceBenchmark.get()) benchmark->StartBenchmark();
}

void SettingsManager::OnDestroy() {
    if (subscribed_)
        DevicePerformanceBenchmark::e_OnBenchmarkFinished.Remove(this, &SettingsManager::OnBenchmarkFinished);
    subscribed_ = false;
}

void SettingsManager::OnBenchmarkFinished(BenchmarkResultType result) {
    // Other results leave the player's choice as it is; this one is saved as well as applied.
    if (result == BenchmarkResultType::Poor) SetLowGraphic(true);
}

bool SettingsManager::GetMusic() const { return ReadSwitch(Music, defaultMusicState); }
bool SettingsManager::GetSound() const { return ReadSwitch(Sound, defaultSoundState); }
bool SettingsManager::GetLowGraphic() const { return ReadSwitch(LowGraphic, defaultLowGraphicState); }

float SettingsManager::GetRotationSensitivity() const {
    return Preferences::HasKey(RotationSensitivity) ? Preferences::GetFloat(RotationSensitivity)
                                                    : defaultRotationSensitivityState;
}

void SettingsManager::SetMusic(bool value) {
    Preferences::SetInt(Music, value ? 1 : 0);
    ApplyMusic(value);
}

void SettingsManager::SetSound(bool value) {
    Preferences::SetInt(Sound, value ? 1 : 0);
    ApplySound(value);
}

void SettingsManager::SetLowGraphic(bool value) {
    Preferences::SetInt(LowGraphic, value ? 1 : 0);
    if (GraphicManager* graphics = GraphicManager::Instance()) graphics->SetLowGraphic(value);
}

void SettingsManager::SetRotationSensitivity(float value) {
    Preferences::SetFloat(RotationSensitivity, value);
    // Raised after the write, so a handler that calls GetRotationSensitivity gets the new value.
    RotationSensitivityChanged.Raise();
}

void SettingsManager::ApplyMusic(bool value) const {
    if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance())
        audio->SetVolume(value ? 1.0f : 0.0f, musicAudioCategory);
}

void SettingsManager::ApplySound(bool value) const {
    if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance())
        audio->SetVolume(value ? 1.0f : 0.0f, soundAudioCategory);
    if (!vehicleAudioMixer) return;
    // A mixer without the exposed volume would leave the vehicle sounds playing unnoticed.
    if (!vehicleAudioMixer->SetFloat(VehicleMixerVolume, value ? VehicleMixerOn : VehicleMixerOff))
        Engine::Debug::LogWarning("SettingsManager: the vehicle audio mixer " + vehicleAudioMixer->name() +
                                  " exposes no parameter \"volume\"");
}

}  // namespace Tollmere
