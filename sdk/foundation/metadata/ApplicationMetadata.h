#pragma once

#include "sdk/contracts/TesterGui.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/CoreService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin {

// The privacy addresses written for one language.
struct LocalizedPrivacyPolicyUrls {
    std::string isoLanguageCode;
    std::string privacyPolicyUrl;
    std::string termsOfServiceUrl;
};

// The "core_applicationMetadata" section.
class ApplicationMetadataConfigNode : public ConfigNode, public IVersionedConfigNode {
public:
    static constexpr const char* ConfigKey = "core_applicationMetadata";
    static constexpr const char* DefaultAssetName = "Application Metadata Config Node";
    // Where install-attribution reports of the store's ad network go, and what earlier versions stored.
    static constexpr const char* DefaultAttributionReportEndpoint =
        "https://attribution.tollmere.example/skadnetwork/report";
    static constexpr const char* FormerAttributionReportEndpoints[] = {
        "https://skadnetwork.vantorin.example/report",
        "https://attribution.vantorin.example/skadnetwork/postback",
    };

    int companyIndex = 0;
    bool useCustomUrls = false;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;
    std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
    std::string advertisingAttributionReportEndpoint = DefaultAttributionReportEndpoint;
    std::string appStoreId;

    std::string Key() const override { return ConfigKey; }
    // Replaces an endpoint an earlier version stored as default; true when it did.
    bool UpgradeVersion() override;
};

class IApplicationMetadataService : public virtual ICoreService {
public:
    virtual std::string StoreApplicationIdentifier() const = 0;
    virtual std::string GetPrivacyPolicyUrl() const = 0;
    virtual std::string GetPrivacyPolicyUrl(bool shouldGetMobileView) const = 0;
    virtual std::string GetTermsOfServiceUrl() const = 0;
    virtual std::string GetTermsOfServiceUrl(bool shouldGetMobileView) const = 0;
};

// The app's identifier and its legal addresses, preferring those written for the device's language.
class ApplicationMetadataService : public CoreService, public virtual IApplicationMetadataService {
public:
    static constexpr const char* MobileViewUrlSuffix = "?layout=mobile";

    std::string StoreApplicationIdentifier() const override { return engineApplicationIdentifier; }
    std::string GetPrivacyPolicyUrl() const override { return GetPrivacyPolicyUrl(false); }
    std::string GetPrivacyPolicyUrl(bool shouldGetMobileView) const override;
    std::string GetTermsOfServiceUrl() const override { return GetTermsOfServiceUrl(false); }
    std::string GetTermsOfServiceUrl(bool shouldGetMobileView) const override;
    // The first entry, in list order, for the device's language; none when there is none.
    std::optional<LocalizedPrivacyPolicyUrls> GetLocalizedUrls() const;

protected:
    void InitializeService() override;
    void DeinitializeService() override {}

private:
    std::string ChooseUrl(std::string LocalizedPrivacyPolicyUrls::*localized, const std::string& fallback,
                          bool shouldGetMobileView) const;

    std::shared_ptr<ApplicationMetadataConfigNode> configNode;
    std::string engineApplicationIdentifier;
};

// The tester panel's section on the app's identifiers.
class ApplicationMetadataFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Application Metadata"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin
