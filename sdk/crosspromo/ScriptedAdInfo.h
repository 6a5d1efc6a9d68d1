/*
 * Stands in for a displayed ad: the code under test reads and changes it through the IAdInfo
 * contract, while the test sets and inspects the same state through the public fields. Getters
 * that return by value hand out copies of those fields and setters write straight into them, so a
 * change made on either side shows at the next call. The click and impression lists are worked out
 * again at each request.
 */
#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// A displayed ad's description with every value set by the test, behind the real contract. Its click
// and impression lists are returned as they stand, processed by the tracking events when it has them.
namespace Vantorin::CrossPromo::Testing {

class ScriptedAdInfo : public IAdInfo {
public:
    std::set<std::string> alreadyClickedSplit;
    bool isInstalled = false;
    std::string webUrl;
    std::string storeUrl;
    std::vector<std::string> clicks;
    std::vector<std::string> impressions;
    bool alreadyClicked = false;
    std::shared_ptr<ITrackingEvents> trackingEvents;
    std::string placementIdentifier = "default";
    std::string appStoreId;
    std::string schemaUri;
    bool alreadyImpressed = false;
    // Starts equal to bundleId, but the two are independent: a test that changes one and needs
    // them to match must change both.
    std::string promotedAppId = "com.vantorin.harbourrun";
    std::string bundleId = "com.vantorin.harbourrun";
    std::string vendorBundleId = "com.android.vending";
    std::string utmSource;
    std::string appStoreProductPageId;
    std::string directClickLink;
    std::string deeplink;

    // Hands out the set itself, not a copy, so what the caller inserts stays in this object and
    // the test can read it back from the field.
    std::set<std::string>& AlreadyClickedSplit() override { return alreadyClickedSplit; }
    bool IsInstalled() const override { return isInstalled; }
    void SetIsInstalled(bool value) override { isInstalled = value; }
    std::string WebUrl() const override { return webUrl; }
    std::string StoreUrl() const override { return storeUrl; }
    // No result is kept here, so replacing trackingEvents or editing clicks takes effect at the
    // next call.
    std::vector<std::string> Clicks() override { return trackingEvents ? trackingEvents->ProcessUrls(clicks) : clicks; }
    std::vector<std::string> Impressions() override {
        return trackingEvents ? trackingEvents->ProcessUrls(impressions) : impressions;
    }
    bool AlreadyClicked() const override { return alreadyClicked; }
    // Sets the flag alone; alreadyClickedSplit and clicks stay as they were.
    void SetAlreadyClicked(bool value) override { alreadyClicked = value; }
    std::shared_ptr<ITrackingEvents> TrackingEvents() const override { return trackingEvents; }
    std::string PlacementIdentifier() const override { return placementIdentifier; }
    std::string AppStoreId() const override { return appStoreId; }
    std::string SchemaUri() const override { return schemaUri; }
    void SetSchemaUri(std::string value) override { schemaUri = std::move(value); }
    bool AlreadyImpressed() const override { return alreadyImpressed; }
    void SetAlreadyImpressed(bool value) override { alreadyImpressed = value; }
    std::string PromotedAppId() const override { return promotedAppId; }
    std::string BundleId() const override { return bundleId; }
    std::string VendorBundleId() const override { return vendorBundleId; }
    std::string UtmSource() const override { return utmSource; }
    std::string AppStoreProductPageId() const override { return appStoreProductPageId; }
    std::string DirectClickLink() const override { return directClickLink; }
    std::string Deeplink() const override { return deeplink; }
};

}  // namespace Vantorin::CrossPromo::Testing
