/*
 * Supplies the app's identifier and its privacy and terms addresses, and shows the identifiers in
 * the tester panel. InitializeService must run first: it stores the identifier and the
 * configuration section that the address getters read. Each getter passes ChooseUrl its localized
 * field and its general address, and ChooseUrl picks between them by the device's language. The
 * panel section asks the core for the service and reads the configuration itself.
 */
#include "sdk/foundation/metadata/ApplicationMetadata.h"

#include "platform/core/Application.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"

#include <algorithm>
#include <cctype>

namespace Vantorin {

namespace {

// Prefers the configuration the core already holds and loads one only when the core has none, so
// this also works before the core is set up. The result can still be null, which both callers
// check.
std::shared_ptr<Config> RunningConfig() {
    auto config = Core::Config();
    return config ? config : ConfigTools::LoadConfig();
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // The size check comes first because std::equal reads as many characters from b as a has. The
    // casts to unsigned char are needed because std::tolower is undefined for negative char
    // values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool ApplicationMetadataConfigNode::UpgradeVersion() {
    // Only an exact match with a former default is replaced, so an endpoint set to anything else
    // is kept. After the change the value no longer matches, and a second call returns false.
    for (const char* former : FormerAttributionReportEndpoints) {
        if (advertisingAttributionReportEndpoint != former) continue;
        advertisingAttributionReportEndpoint = DefaultAttributionReportEndpoint;
        return true;
    }
    return false;
}

void ApplicationMetadataService::InitializeService() {
    engineApplicationIdentifier = ::Engine::Application::identifier();
    const auto config = RunningConfig();
    if (config)
        configNode = config->GetDeserializedPropertyTree<ApplicationMetadataConfigNode>(
            ApplicationMetadataConfigNode::ConfigKey);
    // With no configuration or no section, a default node stands in, so the getters return empty
    // general addresses rather than meeting a null node.
    if (!configNode) configNode = std::make_shared<ApplicationMetadataConfigNode>();
}

std::optional<LocalizedPrivacyPolicyUrls> ApplicationMetadataService::GetLocalizedUrls() const {
    if (!configNode) return std::nullopt;
    // The two-letter code carries no region, so one entry for "en" serves every English-speaking
    // region. Case is ignored on both sides, and an entry written as "EN" matches as well.
    std::string code = SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName();
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& entry : configNode->localizedUrls)
        if (EqualsIgnoringCase(entry.isoLanguageCode, code)) return entry;
    return std::nullopt;
}

// The member pointer lets both getters share this choice: it names the field to take from the
// matching entry. The general address is used when the list is empty or has no entry for the
// language.
std::string ApplicationMetadataService::ChooseUrl(std::string LocalizedPrivacyPolicyUrls::*localized,
                                                  const std::string& fallback, bool shouldGetMobileView) const {
    std::string url = fallback;
    if (configNode && !configNode->localizedUrls.empty())
        if (const auto entry = GetLocalizedUrls()) url = (*entry).*localized;
    // Added after the choice, so localized and general addresses get it alike. The suffix brings
    // its own question mark.
    if (shouldGetMobileView) url += MobileViewUrlSuffix;
    return url;
}

std::string ApplicationMetadataService::GetPrivacyPolicyUrl(bool shouldGetMobileView) const {
    return ChooseUrl(&LocalizedPrivacyPolicyUrls::privacyPolicyUrl,
                     configNode ? configNode->privacyPolicyUrl : std::string(), shouldGetMobileView);
}

std::string ApplicationMetadataService::GetTermsOfServiceUrl(bool shouldGetMobileView) const {
    return ChooseUrl(&LocalizedPrivacyPolicyUrls::termsOfServiceUrl,
                     configNode ? configNode->termsOfServiceUrl : std::string(), shouldGetMobileView);
}

void ApplicationMetadataFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    using namespace TesterGUI::ElementFactoryExtensions;
    AddCopiableValue(factory, "App identifier", ::Engine::Application::identifier());
    const auto service = Core::GetService<IApplicationMetadataService>();
    // A missing service and an empty identifier end in the same label. The row above asks the
    // engine directly, so it is filled even when the service is absent.
    const std::string storeIdentifier = service ? service->StoreApplicationIdentifier() : std::string();
    if (!storeIdentifier.empty())
        AddCopiableValue(factory, "StoreApplicationIdentifier", storeIdentifier);
    else
        AddLabel(factory, "StoreApplicationIdentifier: No metadata service or value not set");
    const auto config = RunningConfig();
    // The row is left out when there is no configuration or no such section.
    if (const auto node =
            config ? config->GetConfigNode<ApplicationMetadataConfigNode>(ApplicationMetadataConfigNode::ConfigKey)
                   : nullptr)
        AddCopiableValue(factory, "AppStore Id (meta)", node->appStoreId);
}

}  // namespace Vantorin
