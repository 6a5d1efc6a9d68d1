/*
 * Tells the type registry about the web configurator's config nodes, request payloads, services,
 * remote config handlers and test tools, so that they can be found by name and converted to and
 * from JSON. One function fills the unit it is handed, pairing string names with C++ types and
 * member pointers and attaching attributes as markers. The links between entries are partly plain
 * strings: the start order of the main service repeats contract names registered at the top. Such
 * strings have to be changed together, since the compiler does not compare them.
 */
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/webconfigurator/DiffDownloadDurationTestHandler.h"
#include "sdk/foundation/json/JsonSchemaAttributes.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"
#include "sdk/foundation/webconfigurator/UploadConfigDiffService.h"
#include "sdk/foundation/webconfigurator/RemoteConfigTesterGui.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorRemoteConfigHandlers.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorService.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"
#include "sdk/foundation/core/IFirebaseService.h"

namespace Vantorin {

// Everything goes into the caller's unit through chained calls; nothing is returned and no
// instance of a registered type is created. A member pointer is checked by the compiler, but the
// string beside it is not, so a misspelt field name still builds and only shows up when data is
// read or written. The As alias gives a field a JSON name that differs from its registered one.
void RegisterWebConfiguratorTypes(::Engine::TypeRegistry::Unit& unit) {
    using namespace WebConfigurator;
    using namespace WebConfigurator::Configuration;
    using As = SerializeToJsonAsAttribute;
    using Serialization::JsonSchema::JsonDisableRemoteChangesAttribute;

    // The services the web configurator starts after, when they exist; their implementations are
    // known by these contracts.
    unit.Interface<Firebase::IFirebaseRemoteConfigService>("Vantorin.Firebase.IFirebaseRemoteConfigService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});
    // This string is repeated in the start-order list of WebConfiguratorService below, as is the
    // one of the contract above. Renaming it here alone would leave that list naming a contract
    // that is not registered under that name.
    unit.Interface<Firebase::IFirebaseService>("Vantorin.Firebase.IFirebaseService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{})
        .With(ServiceInitializationConfigurationAttribute{true});

    // Each enumerator is paired with its text by hand, so a new source needs its own Value line
    // before the registry can know it by name.
    unit.Enum<ApplicationIdSource>("Vantorin.WebConfigurator.Configuration.ApplicationIdSource")
        .Value("Manual", ApplicationIdSource::Manual)
        .Value("ImportedPrellixHubAppId", ApplicationIdSource::ImportedPrellixHubAppId)
        .Value("ImportedFirebaseProjectId", ApplicationIdSource::ImportedFirebaseProjectId);
    // No field carries As, so unlike the request payloads below these keep their camel case names.
    unit.Class<PlatformVersionConfig>("Vantorin.WebConfigurator.Configuration.PlatformVersionConfig")
        .Field("applicationId", &PlatformVersionConfig::applicationId)
        .Field("platformName", &PlatformVersionConfig::platformName)
        .Field("versionName", &PlatformVersionConfig::versionName)
        .Field("platformVersionConfigUuid", &PlatformVersionConfig::platformVersionConfigUuid);
    // The address and the three endpoint paths are marked as closed to remote changes, so that a
    // downloaded diff is not meant to redirect the requests that fetch diffs. timeoutSeconds has
    // no such mark. A new endpoint field needs the attribute added explicitly.
    unit.Class<WebRequestConfiguration>("Vantorin.WebConfigurator.Configuration.WebRequestConfiguration")
        .Field("requestUrl", &WebRequestConfiguration::requestUrl, JsonDisableRemoteChangesAttribute())
        .Field("getDiffEndpoint", &WebRequestConfiguration::getDiffEndpoint, JsonDisableRemoteChangesAttribute())
        .Field("getDiffByNameEndpoint", &WebRequestConfiguration::getDiffByNameEndpoint,
               JsonDisableRemoteChangesAttribute())
        .Field("cancelExperimentDiffDistributionEndpoint",
               &WebRequestConfiguration::cancelExperimentDiffDistributionEndpoint, JsonDisableRemoteChangesAttribute())
        .Field("timeoutSeconds", &WebRequestConfiguration::timeoutSeconds);
    // One attribute object shared by the last seven fields of the node below. What it does is keep
    // a field out of the JSON; the registry learns of the editor only through that effect.
    const DontSerializeToJsonAttribute editorOnly;
    // Fields up to sendGroupDiffToAppsFlyer are serialized, while those from version onward carry
    // the exclusion marker. A setting that has to be present in the written JSON belongs in the
    // first group, because a value behind the marker is not written there.
    unit.Class<WebConfiguratorConfigNode>("Vantorin.WebConfigurator.Configuration.WebConfiguratorConfigNode")
        .Base<ConfigNode>()
        .Implements<IVersionedConfigNode>()
        .Field("platformVersionConfigs", &WebConfiguratorConfigNode::platformVersionConfigs)
        .Field("useCustomVersionName", &WebConfiguratorConfigNode::useCustomVersionName)
        .Field("customVersionName", &WebConfiguratorConfigNode::customVersionName)
        .Field("prellixHubAppId", &WebConfiguratorConfigNode::prellixHubAppId)
        .Field("firebaseProjectId", &WebConfiguratorConfigNode::firebaseProjectId)
        .Field("panelApplicationIdSource", &WebConfiguratorConfigNode::panelApplicationIdSource)
        .Field("panelApplicationId", &WebConfiguratorConfigNode::panelApplicationId)
        .Field("webRequestConfiguration", &WebConfiguratorConfigNode::webRequestConfiguration)
        .Field("waitForConsentBeforeDiffDownload", &WebConfiguratorConfigNode::waitForConsentBeforeDiffDownload)
        .Field("enableFirebaseFallback", &WebConfiguratorConfigNode::enableFirebaseFallback)
        .Field("sendGroupDiffToAppsFlyer", &WebConfiguratorConfigNode::sendGroupDiffToAppsFlyer)
        .Field("version", &WebConfiguratorConfigNode::version, editorOnly)
        .Field("useEditorPlatform", &WebConfiguratorConfigNode::useEditorPlatform, editorOnly)
        .Field("downloadExperimentsInEditor", &WebConfiguratorConfigNode::downloadExperimentsInEditor, editorOnly)
        .Field("uploadConfigOnBuild", &WebConfiguratorConfigNode::uploadConfigOnBuild, editorOnly)
        .Field("createApplicationOnBuild", &WebConfiguratorConfigNode::createApplicationOnBuild, editorOnly)
        .Field("skipRemoteConfigHandlerValidation", &WebConfiguratorConfigNode::skipRemoteConfigHandlerValidation,
               editorOnly)
        .Field("panelApplicationIdSourceSettled", &WebConfiguratorConfigNode::panelApplicationIdSourceSettled,
               editorOnly);
    // Holds the identifiers of an experiment diff and its group as ordinary config fields, with no
    // marker that hides them from JSON or closes them to remote changes.
    unit.Class<RemoteDiffConfigNode>("Vantorin.WebConfigurator.Configuration.RemoteDiffConfigNode")
        .Base<ConfigNode>()
        .Field("experimentUuid", &RemoteDiffConfigNode::experimentUuid)
        .Field("experimentDiffShortId", &RemoteDiffConfigNode::experimentDiffShortId)
        .Field("diffUuid", &RemoteDiffConfigNode::diffUuid)
        .Field("groupName", &RemoteDiffConfigNode::groupName);

    // As supplies the snake case key used in the JSON: experimentDiffUuid is written as
    // experiment_diff_uuid. iteration is a single lower-case word and needs no mapping.
    unit.Class<ExperimentInfo>("Vantorin.WebConfigurator.ExperimentInfo")
        .Field("iteration", &ExperimentInfo::iteration)
        .Field("experimentUuid", &ExperimentInfo::experimentUuid, As("experiment_uuid"))
        .Field("experimentDiffUuid", &ExperimentInfo::experimentDiffUuid, As("experiment_diff_uuid"));
    // The part shared by both diff requests, which name it as their Base. Changing a key here
    // therefore changes both request bodies. parameters has no As because its name already fits
    // the snake case style.
    unit.Class<GetDiffRequestPayload>("Vantorin.WebConfigurator.GetDiffRequestPayload")
        .Field("playerSeed", &GetDiffRequestPayload::playerSeed, As("player_seed"))
        .Field("hasConsent", &GetDiffRequestPayload::hasConsent, As("has_consent"))
        .Field("isEditor", &GetDiffRequestPayload::isEditor, As("is_editor"))
        .Field("parameters", &GetDiffRequestPayload::parameters)
        .Field("experimentInfo", &GetDiffRequestPayload::experimentInfo, As("experiment_info"));
    // Adds one field to the five of the base, so this request has six in all and identifies the
    // version by a single uuid.
    unit.Class<GetDiffByVersionConfigRequestPayload>("Vantorin.WebConfigurator.GetDiffByVersionConfigRequestPayload")
        .Base<GetDiffRequestPayload>()
        .Field("versionConfigUuid", &GetDiffByVersionConfigRequestPayload::versionConfigUuid,
               As("version_config_uuid"));
    // Identifies the version by application, platform and version name instead of a uuid: three
    // fields on top of the five shared ones, eight in all.
    unit.Class<GetDiffByVersionNameRequestPayload>("Vantorin.WebConfigurator.GetDiffByVersionNameRequestPayload")
        .Base<GetDiffRequestPayload>()
        .Field("applicationId", &GetDiffByVersionNameRequestPayload::applicationId, As("application_id"))
        .Field("platformId", &GetDiffByVersionNameRequestPayload::platformId, As("platform_id"))
        .Field("version", &GetDiffByVersionNameRequestPayload::version);

    // The required list is empty, so no other service is demanded, while the second attribute only
    // sets order: Firebase, remote config and consent come first where they are present. The
    // entries are registry names, not C++ types, and must match the registered spelling exactly.
    unit.Class<WebConfiguratorService>("Vantorin.WebConfigurator.WebConfiguratorService")
        .Base<CoreService>()
        .With(RequiredServicesAttribute())
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{
            "Vantorin.Firebase.IFirebaseService", "Vantorin.Firebase.IFirebaseRemoteConfigService",
            "Vantorin.Privacy.IConsentService"}));

    // Start-up creates the one that "remoteConfigHandlerTypeName" names.
    unit.Class<WebConfiguratorRemoteConfigHandler>("Vantorin.WebConfigurator.WebConfiguratorRemoteConfigHandler")
        .Implements<Initialization::IRemoteConfigHandler>();
    // The alternative to the handler above, registered under the same contract. Because the choice
    // is made by name, changing either string breaks configurations that still hold the old one.
    unit.Class<WebConfiguratorAndFirebaseRemoteConfigHandler>(
            "Vantorin.WebConfigurator.WebConfiguratorAndFirebaseRemoteConfigHandler")
        .Implements<Initialization::IRemoteConfigHandler>();

    // The attribution service asks every implementation of this contract for its data.
    unit.Interface<Attribution::IAttributionAdditionalDataSource>(
        "Vantorin.Attribution.IAttributionAdditionalDataSource");
    // Registered with no link to the contract above, so implementing this one does not by itself
    // make a class known under the other.
    unit.Interface<Attribution::IAttributionAdditionalDataSourceWithTimeout>(
        "Vantorin.Attribution.IAttributionAdditionalDataSourceWithTimeout");
    // Both contracts are listed because they are separate entries; dropping the first would hide
    // this source from a lookup by the plain contract.
    unit.Class<WebConfiguratorAttributionAdditionalDataSource>(
            "Vantorin.WebConfigurator.WebConfiguratorAttributionAdditionalDataSource")
        .Implements<Attribution::IAttributionAdditionalDataSource>()
        .Implements<Attribution::IAttributionAdditionalDataSourceWithTimeout>();
    // Registered by its foldout contract alone, with no fields, so it has no data here for JSON.
    unit.Class<RemoteConfigTesterGui>("Vantorin.WebConfigurator.RemoteConfigTesterGui")
        .Implements<TesterGUI::ITesterGUIFoldout>();

    // Test tools: the upload service starts with every other core service.
    unit.Class<Testing::UploadConfigDiffService>("Vantorin.WebConfigurator.Testing.UploadConfigDiffService")
        .Base<CoreService>();
    // The single field has no As, so its camel case name stands, unlike the snake case keys of the
    // diff requests.
    unit.Class<Testing::TimeDiffPayload>("Vantorin.WebConfigurator.Testing.TimeDiffPayload")
        .Field("modificationTimeStamp", &Testing::TimeDiffPayload::modificationTimeStamp);
}

}  // namespace Vantorin
