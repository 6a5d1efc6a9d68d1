#pragma once

#include "sdk/crosspromo/AdData.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/TrackingEvents.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// The description of a handed-out ad. A value: copying it copies the flags and texts, while the URL
// lists, the clicked-split set, the tracking events and the queued ad stay shared by every copy. To hand
// it over as IAdInfo, wrap a copy (AsAdInfo); whoever receives that object shares it. Main thread only.
class DisplayedAdInfo : public IAdInfo {
public:
    std::string placementIdentifier;
    std::string creationId;
    std::string promotedAppId;
    std::string promotedAppName;
    std::shared_ptr<std::vector<std::string>> clickTrackingUrls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<std::string>> impressionTrackingUrls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<CrossPromo::TrackingEvents> trackingEvents;
    std::string directClickLink;
    std::string deeplink;
    std::string promotedMediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
    std::string bundleId;
    std::string vendorBundleId;
    std::string appStoreId;
    bool useDefaultPage = false;
    std::string storeUrl;
    std::string webUrl;
    std::string utmSource;
    bool alreadyClicked = false;
    bool alreadyImpressed = false;
    std::shared_ptr<std::set<std::string>> alreadyClickedSplit = std::make_shared<std::set<std::string>>();
    std::optional<std::string> additionalAssetParams;
    std::optional<std::string> schemaUri;
    bool isInstalled = false;
    bool isSplitAd = false;
    bool isMoreGames = false;
    std::shared_ptr<AdData> adData;

    // For the placement the ad was asked for, which may differ from the queue that served it.
    static DisplayedAdInfo FromAdData(const std::shared_ptr<AdData>& adData, const std::string& placement);
    // The first concrete platform subclass of TrackingEvents that can be made from a queued ad; none
    // when no such class is registered.
    static std::shared_ptr<CrossPromo::TrackingEvents> GetPlatformTrackingEventsInstance(
        const std::shared_ptr<AdData>& adData);

    // A new object holding a copy of this value.
    std::shared_ptr<IAdInfo> AsAdInfo() const { return std::make_shared<DisplayedAdInfo>(*this); }
    // Every field in declaration order, "(null)" for absent values.
    std::string ToString() const;

    std::set<std::string>& AlreadyClickedSplit() override { return *alreadyClickedSplit; }
    bool IsInstalled() const override { return isInstalled; }
    void SetIsInstalled(bool value) override { isInstalled = value; }
    std::string WebUrl() const override { return webUrl; }
    std::string StoreUrl() const override { return storeUrl; }
    // Processed anew by the tracking events on each read; the stored lists without them.
    std::vector<std::string> Clicks() override {
        return trackingEvents ? trackingEvents->Clicks() : *clickTrackingUrls;
    }
    std::vector<std::string> Impressions() override {
        return trackingEvents ? trackingEvents->Impressions() : *impressionTrackingUrls;
    }
    bool AlreadyClicked() const override { return alreadyClicked; }
    void SetAlreadyClicked(bool value) override { alreadyClicked = value; }
    std::shared_ptr<ITrackingEvents> TrackingEvents() const override { return trackingEvents; }
    std::string PlacementIdentifier() const override { return placementIdentifier; }
    std::string AppStoreId() const override { return appStoreId; }
    std::string SchemaUri() const override { return schemaUri.value_or(std::string()); }
    void SetSchemaUri(std::string value) override { schemaUri = std::move(value); }
    bool AlreadyImpressed() const override { return alreadyImpressed; }
    void SetAlreadyImpressed(bool value) override { alreadyImpressed = value; }
    std::string PromotedAppId() const override { return promotedAppId; }
    std::string BundleId() const override { return bundleId; }
    std::string VendorBundleId() const override { return vendorBundleId; }
    std::string UtmSource() const override { return utmSource; }
    std::string AppStoreProductPageId() const override { return appStoreProductPageId; }
    std::string DirectClickLink() const override { return directClickLink; }
    void SetDirectClickLink(std::string value) { directClickLink = std::move(value); }
    std::string Deeplink() const override { return deeplink; }
    void SetDeeplink(std::string value) { deeplink = std::move(value); }
};

}  // namespace Vantorin::CrossPromo
