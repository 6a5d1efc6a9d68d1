/*
 * Finds resources and their variants in the assets configuration and registers the asset types
 * with the type registry. A resource is looked up by identifier, then a variant is chosen by name,
 * by a list of preferred identifiers or by the running service's defaults. A failed lookup throws
 * an argument exception and does not return null. Results are the configuration's own shared
 * objects, so a change made through one is seen by everyone who holds it.
 */
#include "sdk/foundation/assets/AssetsConfigNode.h"

#include "sdk/foundation/assets/AssetMetadata.h"
#include "sdk/foundation/assets/AssetsService.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/ServiceAttributes.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/assets/IAssetsService.h"

#include <algorithm>

namespace Vantorin::Assets::Config {

std::vector<std::shared_ptr<AssetsResourceVariant>> AssetsResource::GetVariants() {
    if (HasVariants()) return variants;
    // The default is created on first use and stored, so later calls return the same object and
    // run-time state such as its DownloadRequest is kept.
    if (!defaultVariant) defaultVariant = std::make_shared<AssetsResourceVariant>();
    return {defaultVariant};
}

std::shared_ptr<AssetsResourceVariant> AssetsResource::GetVariant() {
    if (!HasVariants()) return GetVariants().front();
    // Without a service the empty list matches nothing, so a resource with named variants ends in
    // the exception.
    const auto service = Core::Assets();
    static const std::vector<std::string> none;
    return GetVariant(service ? service->GetDefaultVariants() : none);
}

// The order of the resource's variants decides, not that of the list: with variants "hd", "sd" and
// the list "sd", "hd" the result is "hd". Without named variants the list is ignored and the
// default is returned.
std::shared_ptr<AssetsResourceVariant> AssetsResource::GetVariant(const std::vector<std::string>& defaultVariants) {
    if (!HasVariants()) return GetVariants().front();
    for (const auto& variant : variants)
        if (variant &&
            std::find(defaultVariants.begin(), defaultVariants.end(), variant->identifier) != defaultVariants.end())
            return variant;
    throw ::Engine::ArgumentException("Resource with identifier \"" + identifier +
                                      "\" contains at least one variant. None from default variants were found. Use "
                                      "GetVariant with variantName instead.");
}

// Searches the named variants only. The default variant is not considered, so a resource without
// named ones throws whatever the name. Null entries are skipped.
std::shared_ptr<AssetsResourceVariant> AssetsResource::GetVariant(std::string_view variantIdentifier) {
    for (const auto& variant : variants)
        if (variant && variant->identifier == variantIdentifier) return variant;
    throw ::Engine::ArgumentException("Variant with identifier \"" + std::string(variantIdentifier) +
                                      "\" does not exist in \"" + identifier + "\" resource.");
}

::Engine::TimeSpan AssetsConfigNode::TemporaryResourcesRetentionTimeSpan() {
    // MinValue marks a span not yet computed. The result is cached, so changing
    // temporaryResourcesRetention after the first call has no effect; the default of 7 gives seven
    // days.
    if (retentionTimeSpan_ == ::Engine::TimeSpan::MinValue())
        retentionTimeSpan_ = ::Engine::TimeSpan::FromDays(temporaryResourcesRetention);
    return retentionTimeSpan_;
}

// The comparison is exact and case-sensitive. With duplicate identifiers the earlier entry wins.
std::shared_ptr<AssetsResource> AssetsConfigNode::FindResource(std::string_view resourceName) const {
    for (const auto& resource : resources)
        if (resource && resource->identifier == resourceName) return resource;
    throw ::Engine::ArgumentException("Could not find resource named \"" + std::string(resourceName) +
                                      "\" in Assets config.");
}

}  // namespace Vantorin::Assets::Config

namespace Vantorin::Assets {

// Names are paired with members by hand. Renaming a C++ member leaves its registered name
// unchanged, and a new member stays unknown to the registry until it gets a line here.
void RegisterAssetsTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace Config;
    unit.Class<AssetMetadata>("Vantorin.Assets.AssetMetadata")
        .Field("fileVersion", &AssetMetadata::fileVersion)
        .Field("mimeType", &AssetMetadata::mimeType)
        .Field("fileExtension", &AssetMetadata::fileExtension);
    unit.Class<AssetsServerConfig>("Vantorin.Assets.Config.AssetsServerConfig").Field("url", &AssetsServerConfig::url);
    unit.Class<AssetsResourceVariant>("Vantorin.Assets.Config.AssetsResourceVariant")
        .Field("identifier", &AssetsResourceVariant::identifier)
        .Field("resourceName", &AssetsResourceVariant::resourceName)
        .Field("requiredVersion", &AssetsResourceVariant::requiredVersion)
        .Field("serverRelativePath", &AssetsResourceVariant::serverRelativePath)
        .Field("customServerConfig", &AssetsResourceVariant::customServerConfig)
        .Field("streamingAssetsPath", &AssetsResourceVariant::streamingAssetsPath)
        .Field("versionInStreamingAssets", &AssetsResourceVariant::versionInStreamingAssets);
    unit.Class<AssetsResource>("Vantorin.Assets.Config.AssetsResource")
        .Field("identifier", &AssetsResource::identifier)
        .Field("defaultVariant", &AssetsResource::defaultVariant)
        .Field("variants", &AssetsResource::variants);
    unit.Class<AssetsConfigNode>("Vantorin.Assets.Config.AssetsConfigNode")
        .Base<ConfigNode>()
        .Field("timeout", &AssetsConfigNode::timeout)
        .Field("temporaryResourcesRetention", &AssetsConfigNode::temporaryResourcesRetention)
        .Field("serverConfig", &AssetsConfigNode::serverConfig)
        .Field("resources", &AssetsConfigNode::resources);
    unit.Class<AssetsConfig>("Vantorin.Assets.Config.AssetsConfig").Base<AssetsConfigNode>().Obsolete();
    unit.Interface<AssetsModule>("Vantorin.Assets.AssetsModule").Obsolete();
    // The required service is given as a string, so the compiler does not notice when that name
    // changes elsewhere.
    unit.Class<AssetsService>("Vantorin.Assets.AssetsService")
        .Base<CoreService>()
        .Implements<IAssetsService, AssetsModule>()
        .With(RequiredServicesAttribute(std::vector<std::string>{"Vantorin.Engine.IEngineBehaviourHostService"}));
}

}  // namespace Vantorin::Assets
