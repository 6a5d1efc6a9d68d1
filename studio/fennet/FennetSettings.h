/*
 * Holds the SDK's compile-time constants: URL templates, log prefix, metadata keys, ad type names
 * and dialog text. They are static, so no instance is needed, and the string views point at
 * literals that live as long as the program. A {0} in a template is a slot to be filled before
 * use.
 */
#pragma once

#include <string_view>

namespace Fennet {

// The SDK's constants. The hosts are placeholders until the content endpoint is provisioned.
struct FennetSettings {
    static constexpr std::string_view ConfigUrlTemplate = "https://content.fennet.example/{0}/config.json";
    static constexpr std::string_view ProductionServerPathTemplate = "http://content.fennet.example/{0}";
    static constexpr std::string_view TestServerPathTemplate = "http://test-content.fennet.example/{0}";
    static constexpr std::string_view LoggerPrefix = "<color=white>fennet</color>:";
    static constexpr std::string_view ConfigPrefsKey = "_fennet_config_backup";
    static constexpr std::string_view AdsBehaviourKey = "show_type";
    static constexpr std::string_view InterstitialAdTypeString = "interstitial";
    // Must equal the type_iid text of a network in the configuration, which is "video" and not
    // "rewarded".
    static constexpr std::string_view RewardedAdTypeString = "video";
    static constexpr std::string_view InterstitialDelayKey = "interstitial_delay";
    static constexpr std::string_view InterstitialDelayKeyLocationTemplate = "interstitial_{0}_delay";
    static constexpr std::string_view InterstitialFirstBootKey = "interstitial_first_boot";
    static constexpr float DefaultInterstitialDelay = 60.0f;
    static constexpr std::string_view GDPRMessage =
        "We don\u2019t collect your personal data, however our ads suppliers may use them to personalise ads for you. "
        "Our analytics partners may collect some of the usage data to enable us improving the application. "
        "You\u2019ll find links to our partners\u2019 privacy policies in our Privacy Policy.\n"
        "You can opt-out ads tracking and disable analytics from settings. By pressing OK you agree that this usage "
        "data may be used for some analysis and improvements of this application.";
    // The AppLovin MAX SDK key (86 letters, digits, '-' or '_'); a placeholder until the app is registered.
    static constexpr std::string_view ApplovinMaxSdkKey =
        "placeholder-max-sdk-key_012345678901234567890123456789012345678901234567890123456789ab";
    static constexpr std::string_view PrivacyPolicyURL = "https://fennet.example/privacy-policy";
};

}  // namespace Fennet
