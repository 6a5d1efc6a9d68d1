/*
 * Declares a scene component whose public operations can be called from other code as well as from
 * its own key and button handling, with the manager and key bindings held as public fields.
 */
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "studio/analytics/AnalyticsManager.h"

#include <string>

namespace VorlGames::VorlAnalytics::Sample {

// Fires the analytics manager's operations by hand in a test scene: by key, or by its buttons.
class AnalyticsTester : public Engine::SceneBehaviour {
public:
    // May be left empty: Start and each operation check it before use.
    Engine::Ref<Scripts::AnalyticsManager> analyticsManager;
    // Key names as the keyboard lookup takes them, read again on each Update. The defaults leave 3
    // and 4 unassigned.
    std::string simpleEventKeyCode = "1";
    std::string simpleEventWithParametersKeyCode = "2";
    std::string interstitialFailureKeyCode = "5";
    std::string interstitialSuccessKeyCode = "6";
    std::string rewardedFailureKeyCode = "7";
    std::string rewardedSuccessKeyCode = "8";
    std::string rewardedRewardReceivedKeyCode = "9";

    void LogEvent();
    void LogParametersEvent();
    void LogInterstitialAdShowFailure();
    void LogInterstitialShowSuccess();
    void LogRewardedAdShowFailure();
    void LogRewardedAdShowSuccess();
    void LogRewardedAdRewardReceived();

protected:
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;
};

}  // namespace VorlGames::VorlAnalytics::Sample
