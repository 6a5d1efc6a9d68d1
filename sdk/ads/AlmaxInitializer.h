#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Vantorin::Advertisements::AppLovinMAX {

// Starts the MAX SDK once per process, after three things are known in any order: the consent
// decision (which it passes on to MAX, now and at every later legal change), the attribution provider
// (whose device id becomes MAX's user id) and, when segmentation is on, the install's media source.
// Without a consent service MAX never starts.
//
// The first caller's completion runs at the start request and again when MAX reports its start;
// callers that come while the start is pending run once at that report; later callers at once.
// Callers guard against the repetition. Main thread only; all state is process-wide.
class AlmaxInitializer {
public:
    static constexpr const char* UsercentricsTemplateId = "fHczTMzX8";
    static constexpr const char* facebookAudienceNetworkTemplateId = "ax0Nljnj2szF_r";

    static void EnsureInitialization(std::function<void()> onCompleted);

    // The media source of a non-organic install, once known.
    static const std::optional<std::string>& MediaSource();
    static bool IsInitializationComplete();

    // Back to the state at process start, subscriptions dropped. For tests.
    static void ResetForTests();
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
