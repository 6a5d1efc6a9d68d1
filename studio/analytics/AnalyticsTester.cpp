/*
 * Turns key presses and on-screen buttons into calls on the analytics manager, so that event
 * logging can be tried by hand in a running scene. Start brings up input and prepares the manager.
 * After that, Update and OnImmediateGui each walk a table pairing a trigger with a member function
 * and run the matching operation. Both tables lead to the same operations, which send fixed test
 * texts and do nothing while no manager is set.
 */
#include "studio/analytics/AnalyticsTester.h"

#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/ImmediateGui.h"

namespace VorlGames::VorlAnalytics::Sample {

using Engine::Input::Keyboard;
using Engine::UI::ImmediateGui;

void AnalyticsTester::Start() {
    // Comes before the manager check because Update polls the keyboard even when no manager is
    // assigned.
    Engine::Input::InputSystem::EnsureRunning();
    if (!analyticsManager) return;
    analyticsManager->Initialize();
    // Consent is granted here without asking, and only after Initialize has run.
    analyticsManager->UpdateConsent(true);
}

void AnalyticsTester::Update() {
    // The table holds pointers to the key fields, not copies, so a field changed at run time
    // counts from the next frame.
    const std::pair<const std::string*, void (AnalyticsTester::*)()> keys[] = {
        {&simpleEventKeyCode, &AnalyticsTester::LogEvent},
        {&simpleEventWithParametersKeyCode, &AnalyticsTester::LogParametersEvent},
        {&interstitialFailureKeyCode, &AnalyticsTester::LogInterstitialAdShowFailure},
        {&interstitialSuccessKeyCode, &AnalyticsTester::LogInterstitialShowSuccess},
        {&rewardedFailureKeyCode, &AnalyticsTester::LogRewardedAdShowFailure},
        {&rewardedSuccessKeyCode, &AnalyticsTester::LogRewardedAdShowSuccess},
        {&rewardedRewardReceivedKeyCode, &AnalyticsTester::LogRewardedAdRewardReceived},
    };
    for (const auto& [key, operation] : keys)
        if (Keyboard::WentDownThisFrame(*key)) (this->*operation)();
}

void AnalyticsTester::OnImmediateGui() {
    const std::pair<const char*, void (AnalyticsTester::*)()> buttons[] = {
        {"LogEvent", &AnalyticsTester::LogEvent},
        {"LogParametersEvent", &AnalyticsTester::LogParametersEvent},
        {"LogInterstitialAdShowFailure", &AnalyticsTester::LogInterstitialAdShowFailure},
        {"LogInterstitialShowSuccess", &AnalyticsTester::LogInterstitialShowSuccess},
        {"LogRewardedAdShowFailure", &AnalyticsTester::LogRewardedAdShowFailure},
        {"LogRewardedAdShowSuccess", &AnalyticsTester::LogRewardedAdShowSuccess},
        {"LogRewardedAdRewardReceived", &AnalyticsTester::LogRewardedAdRewardReceived},
    };
    float y = 50;
    for (const auto& [label, operation] : buttons) {
        // An immediate-mode button is drawn and tested by the same call, so every button must be
        // called on each pass, clicked or not.
        if (ImmediateGui::Button({50, y, 400, 100}, label)) (this->*operation)();
        // The step exceeds the button's 100 units, leaving a gap of 25: y runs 50, 175, 300 and so
        // on to 800 for the last button.
        y += 125;
    }
}

void AnalyticsTester::LogEvent() {
    if (analyticsManager) analyticsManager->LogEvent("This is test event");
}
void AnalyticsTester::LogParametersEvent() {
    if (!analyticsManager) return;
    // Covers an int, a float, a string and an entry without a value. Order matters to a logger
    // that sends only the first pair, as the Tenjin one does: it would send intValue alone.
    analyticsManager->LogEvent("This is test event with parameters", {{"intValue", 1},
                                                                      {"floatValue", 1.11f},
                                                                      {"stringValue", std::string("parameter")},
                                                                      {"something default", std::monostate{}}});
}
void AnalyticsTester::LogInterstitialAdShowFailure() {
    if (analyticsManager)
        analyticsManager->LogInterstitialAdShowFailureEvent("This is test interstitial show ad failure event");
}
void AnalyticsTester::LogInterstitialShowSuccess() {
    if (analyticsManager)
        analyticsManager->LogInterstitialShowSuccessEvent("This is test interstitial show ad success event");
}
void AnalyticsTester::LogRewardedAdShowFailure() {
    if (analyticsManager)
        analyticsManager->LogRewardedAdShowFailureEvent("This is test rewarded show ad failure event");
}
void AnalyticsTester::LogRewardedAdShowSuccess() {
    if (analyticsManager)
        analyticsManager->LogRewardedAdShowSuccessEvent("This is test rewarded show ad success event");
}
void AnalyticsTester::LogRewardedAdRewardReceived() {
    if (analyticsManager)
        analyticsManager->LogRewardedAdRewardReceivedEvent("This is test rewarded ad reward received event");
}

}  // namespace VorlGames::VorlAnalytics::Sample
