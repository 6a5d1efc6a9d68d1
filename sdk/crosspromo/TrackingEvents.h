#pragma once

#include "sdk/crosspromo/AdData.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::CrossPromo {

// Turns an ad's tracking URLs into the ones sent: in a URL with a query the macros get the values of
// the device, the app and the campaign, and every URL gets the ad's extra parameters appended. Values
// are read each time a list is processed, so later parameters and a later advertising id show in later
// tracking. One per displayed ad; main thread only. Made through a platform subclass.
class TrackingEvents : public ITrackingEvents {
public:
    using Entries = std::vector<std::pair<std::string, std::optional<std::string>>>;

    static constexpr const char* AssetIdParam = "af_ad_id";
    static constexpr const char* AssetUnitFormatParam = "af_ad";
    static constexpr const char* OsVersionKey = "{OS_VERSION}";

    // Only the two asset parameters; no URL lists and no ad.
    TrackingEvents(std::optional<std::string> assetId, std::optional<std::string> fileName);

    std::vector<std::string> ProcessUrls(const std::vector<std::string>& urls) override;
    // Replaces an earlier value of the key in its place. A parameter without a value is written "key=".
    void AddParameter(const std::string& key, const std::optional<std::string>& value) override;
    std::vector<std::string> Clicks() override;
    std::vector<std::string> Impressions() override;

protected:
    explicit TrackingEvents(std::shared_ptr<AdData> adData);

    // Macro -> value, in replacement order; a macro without a value is removed from the URL.
    virtual Entries BuildReplaceMap();
    // Sets an entry, keeping the place of an existing one.
    static void Set(Entries& entries, const std::string& key, std::optional<std::string> value);

    std::shared_ptr<AdData> adData;
    // The ad's own lists, not copies.
    std::shared_ptr<std::vector<std::string>> clickUrlsRaw;
    std::shared_ptr<std::vector<std::string>> impressionUrlsRaw;
    Entries additionalAssetParams;

private:
    std::string ReplaceMapKeys(std::string url);
    std::string BuildAdditionalAssetParams() const;
};

// Declared on a platform subclass in the type registry: how it is made for a queued ad, since the
// registry's own factories take no arguments.
struct TrackingEventsConstructorAttribute {
    std::function<std::shared_ptr<TrackingEvents>(std::shared_ptr<AdData>)> create;
};

// The Android form: the advertising id and the OS version join the macros.
class TrackingEventsAndroid : public TrackingEvents {
public:
    static constexpr const char* GaidKey = "{GAID}";

    explicit TrackingEventsAndroid(std::shared_ptr<AdData> adData) : TrackingEvents(std::move(adData)) {}

protected:
    Entries BuildReplaceMap() override;

private:
    static std::string SanitizeOS(std::string osName);
};

}  // namespace Vantorin::CrossPromo
