/*
 * Loads the interstitial pacing values from a text resource, checks them and caches the result by
 * resource name. A call first looks in the cache, then makes sure the fields are registered, reads
 * the text into a new object, and checks the ranges. Only an object that passes every step is
 * cached; a failure returns null and is tried again on the next call.
 */
#include "game/core/InterstitialsSettings.h"

#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "platform/scene/DataAsset.h"
#include "platform/storage/Resources.h"

#include <map>
#include <string>

namespace Tollmere {

std::shared_ptr<InterstitialsSettings> InterstitialsSettings::Load(std::string_view resource) {
    // The transparent std::less<> lets find take the string_view without building a string.
    static std::map<std::string, std::shared_ptr<InterstitialsSettings>, std::less<>> loaded;
    if (auto found = loaded.find(resource); found != loaded.end()) return found->second;

    // A static initialiser runs once, so the fields are registered a single time, before the first
    // ReadInto needs them.
    static const bool registered = [] {
        Engine::ComponentRegistry::RegisterStruct<InterstitialsSettings>("InterstitialsSettings", [](auto& f) {
            f.Field("CooldownBetweenInterstitials", &InterstitialsSettings::CooldownBetweenInterstitials)
                .Field("InitialCooldownInterstitials", &InterstitialsSettings::InitialCooldownInterstitials)
                .Field("DeliveriesAndPickupsToShowInterstitials",
                       &InterstitialsSettings::DeliveriesAndPickupsToShowInterstitials);
        });
        return true;
    }();
    (void)registered;

    auto text = Engine::Storage::Resources::LoadText(resource);
    if (!text) {
        Engine::Debug::LogError(std::string(resource) + ": interstitial settings not found");
        return nullptr;
    }
    auto settings = std::make_shared<InterstitialsSettings>();
    if (!Engine::DataAsset::ReadInto(*text, resource, *settings)) return nullptr;
    const std::pair<const char*, double> checked[] = {
        {"CooldownBetweenInterstitials", settings->CooldownBetweenInterstitials},
        {"InitialCooldownInterstitials", settings->InitialCooldownInterstitials},
        {"DeliveriesAndPickupsToShowInterstitials", settings->DeliveriesAndPickupsToShowInterstitials},
    };
    for (const auto& [field, value] : checked) {
        // Written as a negated >= so that NaN is rejected too; value < 0 would let it through.
        if (!(value >= 0)) {
            Engine::Debug::LogError(
                Engine::Format("{0}: \"{1}\" is {2}, it must be at least 0", resource, field, value));
            return nullptr;
        }
    }
    settings->SetName(std::string(resource));
    // Callers share this one object, so a change made through one pointer is seen by all.
    loaded.emplace(std::string(resource), settings);
    return settings;
}

}  // namespace Tollmere
