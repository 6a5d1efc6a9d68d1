/*
 * Builds the description of an ad that is handed out, and renders it as text for reading.
 * FromAdData copies the queued ad's fields into a fresh value and asks
 * GetPlatformTrackingEventsInstance for the tracking object, which is found through the type
 * registry so that no platform class has to be named here. ToString passes the fields one by one
 * to a small writer that gathers them in a string stream.
 */
#include "sdk/crosspromo/DisplayedAdInfo.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <sstream>

namespace Vantorin::CrossPromo {

DisplayedAdInfo DisplayedAdInfo::FromAdData(const std::shared_ptr<AdData>& adData, const std::string& placement) {
    DisplayedAdInfo info;
    info.placementIdentifier = placement;
    info.adData = adData;
    // A null ad gives a value with only the placement set; its URL lists are empty but not null,
    // so Clicks and Impressions can still be read.
    if (!adData) return info;
    info.creationId = adData->creationId;
    info.promotedAppId = adData->internalIdentifier;
    info.promotedAppName = adData->name;
    // These are new vectors, so later changes to the queued ad's own URLs do not show up in them.
    info.clickTrackingUrls = std::make_shared<std::vector<std::string>>(adData->ClickUrls());
    info.impressionTrackingUrls = std::make_shared<std::vector<std::string>>(adData->ImpressionUrls());
    info.trackingEvents = GetPlatformTrackingEventsInstance(adData);
    info.directClickLink = adData->directClickLink;
    info.deeplink = adData->deeplink;
    info.promotedMediaType = adData->mediaType;
    info.appStoreProductPageId = adData->appStoreProductPageId;
    info.alternativeClickUrl = adData->alternativeClickUrl;
    info.bundleId = adData->bundleId;
    info.vendorBundleId = adData->vendorBundleId;
    info.appStoreId = adData->appStoreId;
    info.useDefaultPage = adData->useDefaultPage;
    info.storeUrl = adData->storeUrl;
    info.webUrl = adData->webUrl;
    info.utmSource = adData->utmSource;
    info.isSplitAd = adData->IsSplit();
    info.isMoreGames = adData->IsMoreGames();
    // The clicked, impressed and installed flags are not taken from the queued ad; they are still
    // false here.
    return info;
}

std::shared_ptr<TrackingEvents> DisplayedAdInfo::GetPlatformTrackingEventsInstance(
    const std::shared_ptr<AdData>& adData) {
    // The qualified name is needed: inside this class, plain TrackingEvents means the member
    // function.
    const auto* base = ::Engine::TypeRegistry::Instance().Of<CrossPromo::TrackingEvents>();
    if (!base) return nullptr;
    for (const auto* type : Utility::ReflectionUtility::GetInheritingTypes(base)) {
        const auto* constructor = type->GetAttribute<TrackingEventsConstructorAttribute>();
        // The first type with a usable constructor decides: if its create returns null, that is
        // the result and no further type is tried.
        if (constructor && constructor->create) return constructor->create(adData);
    }
    return nullptr;
}

namespace {

class FieldWriter {
public:
    void Text(const char* name, const std::string& value) { out_ << name << ": " << value << ", "; }
    void Text(const char* name, const std::optional<std::string>& value) {
        Text(name, value ? *value : std::string("(null)"));
    }
    // The explicit std::string matters: a bare literal converts equally well to either Text
    // overload, and the call would be ambiguous.
    void Flag(const char* name, bool value) { Text(name, std::string(value ? "True" : "False")); }
    template <class Collection>
    void List(const char* name, const std::shared_ptr<Collection>& items) {
        // A missing list is written as "name: (null), ", an empty one as "name [ ], ", and items a
        // and b as "name [ a, b], ".
        if (!items) {
            Text(name, std::string("(null)"));
            return;
        }
        out_ << name << " [ ";
        bool first = true;
        for (const auto& item : *items) {
            out_ << (first ? "" : ", ") << item;
            first = false;
        }
        out_ << "], ";
    }
    std::string Result() const { return out_.str(); }

private:
    std::ostringstream out_;
};

}  // namespace

// The fields are listed by hand, so a new member appears in the text only once a line is added
// here. The separator is part of each entry, so the text also ends with a comma and a space.
std::string DisplayedAdInfo::ToString() const {
    FieldWriter w;
    w.Text("placementIdentifier", placementIdentifier);
    w.Text("creationId", creationId);
    w.Text("promotedAppId", promotedAppId);
    w.Text("promotedAppName", promotedAppName);
    w.List("clickTrackingUrls", clickTrackingUrls);
    w.List("impressionTrackingUrls", impressionTrackingUrls);
    // Only the presence of the object is shown, as a fixed type name; its contents are not
    // written.
    w.Text("trackingEvents",
           trackingEvents ? std::optional<std::string>("Vantorin.CrossPromo.TrackingEvents") : std::nullopt);
    w.Text("DirectClickLink", directClickLink);
    w.Text("Deeplink", deeplink);
    w.Text("promotedMediaType", promotedMediaType);
    w.Text("appStoreProductPageId", appStoreProductPageId);
    w.Text("alternativeClickUrl", alternativeClickUrl);
    w.Text("bundleId", bundleId);
    w.Text("vendorBundleId", vendorBundleId);
    w.Text("appStoreId", appStoreId);
    w.Flag("useDefaultPage", useDefaultPage);
    w.Text("storeUrl", storeUrl);
    w.Text("webUrl", webUrl);
    w.Text("utmSource", utmSource);
    w.Flag("alreadyClicked", alreadyClicked);
    w.Flag("alreadyImpressed", alreadyImpressed);
    w.List("alreadyClickedSplit", alreadyClickedSplit);
    w.Text("additionalAssetParams", additionalAssetParams);
    w.Text("schemaUri", schemaUri);
    w.Flag("isInstalled", isInstalled);
    w.Flag("isSplitAd", isSplitAd);
    w.Flag("isMoreGames", isMoreGames);
    w.Text("adData", adData ? std::optional<std::string>("Vantorin.CrossPromo.AdData") : std::nullopt);
    return w.Result();
}

}  // namespace Vantorin::CrossPromo
