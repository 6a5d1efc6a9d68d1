/*
 * Answers which version and application id the settings stand for, and which uploaded version
 * config belongs to them. The id source picks one of three ids in PanelApplicationId,
 * GetPlatformVersionConfig filters the stored entries by that id and the platform, and both the
 * uuid getter and setter go through that lookup. Changing the id source or the selected id
 * therefore changes which stored entries are found.
 */
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"

#include "platform/core/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/metadata/Platform.h"

namespace Vantorin::WebConfigurator::Configuration {

// The list is built on the first call and lives until the program exits, so callers may keep the
// reference.
const std::vector<std::pair<std::string, std::string>>& PlatformNamesMappings::All() {
    static const std::vector<std::pair<std::string, std::string>> mappings{
        {"iOS", "ios"},
        {"macOS", "macos"},
        {"tvOS", "tvos"},
        {"Android", "android-gp"},
        {"Amazon", "android-amazon"},
        {"Samsung", "android-samsung"},
        {"SamsungTV", "samsung-tv"},
        {"Linux", "linux"},
        {"WindowsStandalone", "windows-standalone"},
        {"WSAPlayer", "wsa-player"},
        {"Editor", "engine-editor"},
    };
    return mappings;
}

// The match is exact and case-sensitive: "Android" gives "android-gp", while "android" gives
// nothing.
std::optional<std::string> PlatformNamesMappings::Find(std::string_view platformName) {
    for (const auto& [name, id] : All())
        if (name == platformName) return id;
    return std::nullopt;
}

std::string WebConfiguratorConfigNode::PlatformName() const { return Platform::CurrentPlatformName(); }

std::string WebConfiguratorConfigNode::ApplicationVersionName() const {
    // With the switch on and no custom name stored, the result is an empty string; it does not
    // fall back to the application's version.
    if (useCustomVersionName) return customVersionName.value_or("");
    return ::Engine::Application::version();
}

void WebConfiguratorConfigNode::SetApplicationVersionName(std::string value) {
    // The value is kept even while the switch is off, so turning the switch on later brings it
    // into use.
    customVersionName = std::move(value);
    if (!useCustomVersionName)
        Log::Warning(::Engine::Format(
            "Setting version name, but the '{0}' is disabled, so this value will not be used. Enable '{0}' manually.",
            "useCustomVersionName"));
}

std::string WebConfiguratorConfigNode::PanelApplicationId() const {
    switch (panelApplicationIdSource) {
        case ApplicationIdSource::Manual: return panelApplicationId;
        case ApplicationIdSource::ImportedPrellixHubAppId: return prellixHubAppId;
        case ApplicationIdSource::ImportedFirebaseProjectId: return firebaseProjectId;
    }
    // Reached when the enum holds a number without a case, such as 3 converted from an integer.
    throw ::Engine::ArgumentOutOfRangeException("panelApplicationIdSource", "Unknown application id source.");
}

// The first match wins, and an entry with an empty application id matches every application. The
// pointer goes into the vector, so adding entries can invalidate it.
const PlatformVersionConfig* WebConfiguratorConfigNode::GetPlatformVersionConfig(std::string_view platformName) const {
    if (!platformVersionConfigs) return nullptr;
    const std::string applicationId = PanelApplicationId();
    for (const auto& entry : *platformVersionConfigs)
        if (entry.platformName == platformName && (entry.applicationId.empty() || entry.applicationId == applicationId))
            return &entry;
    return nullptr;
}

PlatformVersionConfig* WebConfiguratorConfigNode::FindPlatformVersionConfig(std::string_view platformName) {
    return const_cast<PlatformVersionConfig*>(std::as_const(*this).GetPlatformVersionConfig(platformName));
}

std::optional<std::string> WebConfiguratorConfigNode::GetVersionConfigUuid(std::string_view platformName) const {
    const auto* entry = GetPlatformVersionConfig(platformName);
    if (!entry) {
        Log::Warning(::Engine::Format("Version Config was not uploaded for platform '{0}'", platformName));
        return std::nullopt;
    }
    const std::string current = ApplicationVersionName();
    // Versions are compared as plain text, so "1.4" and "1.4.0" count as different.
    if (entry->versionName != current) {
        Log::Warning(::Engine::Format(
            "Version Config was uploaded for version '{0}', which is different from current version '{1}'",
            entry->versionName, current));
        return std::nullopt;
    }
    return entry->platformVersionConfigUuid;
}

void WebConfiguratorConfigNode::SetVersionConfigUuid(std::string_view platformName, std::string versionName,
                                                     std::string versionConfigUuid) {
    if (!platformVersionConfigs) platformVersionConfigs.emplace();
    auto* entry = FindPlatformVersionConfig(platformName);
    if (!entry) {
        // A new entry takes the application id selected now. An existing match is updated in place
        // and keeps its own id, even an empty one.
        platformVersionConfigs->push_back({PanelApplicationId(), std::string(platformName), {}, {}});
        // The pointer is taken after push_back, which may move the whole vector.
        entry = &platformVersionConfigs->back();
    }
    entry->platformVersionConfigUuid = std::move(versionConfigUuid);
    entry->versionName = std::move(versionName);
}

// Runs once per node: a filled-in panel id switches the source to Manual, an empty one leaves the
// source alone. After that the flag protects whatever source is chosen later.
bool WebConfiguratorConfigNode::SettlePanelApplicationIdSource() {
    if (panelApplicationIdSourceSettled) return false;
    if (!panelApplicationId.empty()) panelApplicationIdSource = ApplicationIdSource::Manual;
    panelApplicationIdSourceSettled = true;
    return true;
}

bool WebConfiguratorConfigNode::UpgradeVersion() {
    // Settling does not depend on the version number: a node at version 1 that is not yet settled
    // returns true here, and false on the next call.
    bool changed = SettlePanelApplicationIdSource();
    if (version <= 0) {
        version = CurrentVersion;
        changed = true;
    }
    return changed;
}

}  // namespace Vantorin::WebConfigurator::Configuration
