// Registration of the build facts, the application metadata, the logger configurator and the schema
// attributes' users, inside the foundation's unit.
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/foundation/metadata/BuildInfo.h"
#include "sdk/foundation/core/CoreModuleInfo.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/logging/LoggerConfigurator.h"
#include "sdk/foundation/core/ServiceAttributes.h"

namespace Vantorin {

// Describes each type to the registry by a text name, its bases and interfaces, and its fields as
// pairs of text and member pointer. The compiler checks the member pointers but not the texts, so
// a renamed member fails to build while a misspelled text does not. A field added to one of these
// classes stays unknown to the registry until it gets a line here.
void RegisterMetadataTypes(::Engine::TypeRegistry::Unit& unit) {
    unit.Class<CoreModuleData>("Vantorin.CoreModuleData")
        .Field("id", &CoreModuleData::id)
        .Field("version", &CoreModuleData::version)
        .Field("displayName", &CoreModuleData::displayName)
        .Field("subscriptionStream", &CoreModuleData::subscriptionStream);
    // DateTime is left out on purpose: Init derives it from dateTimeText, which is the form that
    // is stored. The registered type name is separate from ConfigKey, the name of the section in
    // the configuration.
    unit.Class<BuildInfoConfigNode>("Vantorin.BuildInfoConfigNode")
        .Base<ConfigNode>()
        .Field("infoString", &BuildInfoConfigNode::infoString)
        .Field("version", &BuildInfoConfigNode::version)
        .Field("build", &BuildInfoConfigNode::build)
        .Field("dateTimeText", &BuildInfoConfigNode::dateTimeText);

    // Only the addresses travel in the configuration text; the rest is kept by the editor.
    unit.Class<LocalizedPrivacyPolicyUrls>("Vantorin.LocalizedPrivacyPolicyUrls")
        .Field("isoLanguageCode", &LocalizedPrivacyPolicyUrls::isoLanguageCode)
        .Field("privacyPolicyUrl", &LocalizedPrivacyPolicyUrls::privacyPolicyUrl)
        .Field("termsOfServiceUrl", &LocalizedPrivacyPolicyUrls::termsOfServiceUrl);
    // The four fields marked DontSerializeToJsonAttribute are still registered, so they stay known
    // to the registry while being kept out of the JSON text. The three address fields carry no
    // mark. localizedUrls holds elements of the type registered just above, whose fields need
    // their own entries. IVersionedConfigNode is the interface through which UpgradeVersion is
    // offered, so dropping that line would hide it from code that looks for versioned nodes in the
    // registry.
    unit.Class<ApplicationMetadataConfigNode>("Vantorin.ApplicationMetadataConfigNode")
        .Base<ConfigNode>()
        .Implements<IVersionedConfigNode>()
        .Field("companyIndex", &ApplicationMetadataConfigNode::companyIndex, DontSerializeToJsonAttribute())
        .Field("useCustomUrls", &ApplicationMetadataConfigNode::useCustomUrls, DontSerializeToJsonAttribute())
        .Field("termsOfServiceUrl", &ApplicationMetadataConfigNode::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &ApplicationMetadataConfigNode::privacyPolicyUrl)
        .Field("localizedUrls", &ApplicationMetadataConfigNode::localizedUrls)
        .Field("advertisingAttributionReportEndpoint",
               &ApplicationMetadataConfigNode::advertisingAttributionReportEndpoint, DontSerializeToJsonAttribute())
        .Field("appStoreId", &ApplicationMetadataConfigNode::appStoreId, DontSerializeToJsonAttribute());
    // The attribute marks this interface as the type the service is identified by, and it is the
    // one the tester section passes to Core::GetService. The implementing class is registered
    // separately below.
    unit.Interface<IApplicationMetadataService>("Vantorin.IApplicationMetadataService")
        .Implements<ICoreService>()
        .With(ServiceIdentifyingTypeAttribute{});
    // The attribute's list is empty, in keeping with InitializeService, which reads the engine's
    // identifier and the configuration but asks for no other service. If it starts to use one,
    // that service belongs in this list.
    unit.Class<ApplicationMetadataService>("Vantorin.ApplicationMetadataService")
        .Base<CoreService>()
        .Implements<IApplicationMetadataService>()
        .With(RequiredServicesAttribute());
    // Registered by its interface alone: the section has no fields, and FillContent fetches what
    // it shows each time it is called.
    unit.Class<ApplicationMetadataFoldout>("Vantorin.ApplicationMetadataFoldout")
        .Implements<TesterGUI::ITesterGUIFoldout>();

    using namespace FilteredLogger;
    using namespace FilteredLoggerConfigurator;
    // Names cover the single kinds and All, which is 7, the sum of 1, 2 and 4. Other combinations
    // have no name here: Info with Error is 5, and the default filter SeverityFilterAll is
    // 2147483647. Code that handles these values by name has to allow for numbers without one.
    unit.Enum<Severity>("Vantorin.FilteredLogger.Severity")
        .Value("None", Severity::None)
        .Value("Info", Severity::Info)
        .Value("Warning", Severity::Warning)
        .Value("Error", Severity::Error)
        .Value("All", Severity::All);
    unit.Class<CategoryConfig>("Vantorin.FilteredLogger.CategoryConfig")
        .Field("category", &CategoryConfig::category)
        .Field("logTypeFilter", &CategoryConfig::logTypeFilter)
        .Field("minimumPriority", &CategoryConfig::minimumPriority)
        .Field("readOnlyCategory", &CategoryConfig::readOnlyCategory);
    unit.Class<BuildFilterSettings>("Vantorin.FilteredLoggerConfigurator.BuildFilterSettings")
        .Field("outputType", &BuildFilterSettings::outputType)
        .Field("typeFilter", &BuildFilterSettings::typeFilter)
        .Field("autogenerateCategories", &BuildFilterSettings::autogenerateCategories);
    // The two disable flags are registered beside the name and the categories, so they are part of
    // the group's described data and not only state of an editing screen.
    unit.Class<CategoryGroup>("Vantorin.FilteredLoggerConfigurator.CategoryGroup")
        .Field("disableNameChanges", &CategoryGroup::disableNameChanges)
        .Field("disableCategoriesChanges", &CategoryGroup::disableCategoriesChanges)
        .Field("name", &CategoryGroup::name)
        .Field("categories", &CategoryGroup::categories);
    // ILoggerOutputConfig is listed besides the base, so the node can be found by that interface
    // as well as a configuration node. Its six field texts are repeated for the legacy node below.
    unit.Class<LoggerConfiguratorConfigNode>("Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode")
        .Base<ConfigNode>()
        .Implements<ILoggerOutputConfig>()
        .Field("releaseBuildFilterSettings", &LoggerConfiguratorConfigNode::releaseBuildFilterSettings)
        .Field("devBuildFilterSettings", &LoggerConfiguratorConfigNode::devBuildFilterSettings)
        .Field("editorFilterSettings", &LoggerConfiguratorConfigNode::editorFilterSettings)
        .Field("predefinedCategories", &LoggerConfiguratorConfigNode::predefinedCategories)
        .Field("customCategories", &LoggerConfiguratorConfigNode::customCategories)
        .Field("groupedCategories", &LoggerConfiguratorConfigNode::groupedCategories);
    // Has the same six field texts as the current node, but they point to this class's own members
    // and the base is JsonConfigNode. The two lists are independent: a field added or renamed in
    // one does not follow in the other. ILoggerOutputConfig is not listed here, so this node is
    // not registered as an output configuration.
    unit.Class<LoggerConfiguratorLegacyJsonConfigNode>(
            "Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorLegacyJsonConfigNode")
        .Base<JsonConfigNode>()
        .Field("releaseBuildFilterSettings", &LoggerConfiguratorLegacyJsonConfigNode::releaseBuildFilterSettings)
        .Field("devBuildFilterSettings", &LoggerConfiguratorLegacyJsonConfigNode::devBuildFilterSettings)
        .Field("editorFilterSettings", &LoggerConfiguratorLegacyJsonConfigNode::editorFilterSettings)
        .Field("predefinedCategories", &LoggerConfiguratorLegacyJsonConfigNode::predefinedCategories)
        .Field("customCategories", &LoggerConfiguratorLegacyJsonConfigNode::customCategories)
        .Field("groupedCategories", &LoggerConfiguratorLegacyJsonConfigNode::groupedCategories);
    unit.Class<LoggerConfiguratorOutputLoader>("Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorOutputLoader")
        .Implements<ILoggerOutputConfigLoader>();
    // The base is AsyncCoreService, where the metadata service above has CoreService. The base
    // named here has to be the one the class really derives from, and changes along with it.
    unit.Class<LoggerConfiguratorService>("Vantorin.FilteredLoggerConfigurator.LoggerConfiguratorService")
        .Base<AsyncCoreService>()
        .Implements<ILoggerConfiguratorService>()
        .With(RequiredServicesAttribute());
    // Shares ITesterGUIFoldout with the metadata section, so a search of the registry for that
    // interface covers both.
    unit.Class<LoggerFoldout>("Vantorin.FilteredLoggerConfigurator.LoggerFoldout")
        .Implements<TesterGUI::ITesterGUIFoldout>();
}

}  // namespace Vantorin
