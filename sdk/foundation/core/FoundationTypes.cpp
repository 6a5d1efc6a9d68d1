/*
 * Describes the foundation's C++ types to the engine's type registry, so that other code can find
 * them by full name, walk their bases and interfaces, create them and read their fields and
 * attributes. A single guarded call runs everything: first the tester panel contract, then the
 * foundation's own unit, then three smaller units. Helpers declared above that function add their
 * entries to the unit handed to them, so which unit a type belongs to is decided here and not in
 * the helper.
 */
#include "sdk/foundation/core/FoundationTypes.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/logging/BuiltInOutputConfig.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigHash.h"
#include "sdk/foundation/core/DiagnosticsConfig.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/logging/LoggerOutputs.h"
#include "sdk/contracts/TesterGui.h"

namespace Vantorin {

// The start-up engine's contracts, services and configuration nodes (CoreTypes.cpp).
void RegisterCoreServiceTypes(::Engine::TypeRegistry::Unit& unit);
namespace Assets {
// The asset cache's meta files and the "CoreAssets" configuration (AssetsConfigNode.cpp).
void RegisterAssetsTypes(::Engine::TypeRegistry::Unit& unit);
}  // namespace Assets
// Build facts, application metadata and the logger configurator (MetadataTypes.cpp).
void RegisterMetadataTypes(::Engine::TypeRegistry::Unit& unit);
// This helper and the next are handed to RegisterAssembly as they are, so they must keep exactly
// this signature. A definition with another parameter list would leave this declaration without a
// body and break the link.
void RegisterWebConfiguratorTypes(::Engine::TypeRegistry::Unit& unit);
void RegisterPrivacyContractTypes(::Engine::TypeRegistry::Unit& unit);
// The activity service and its configuration (ActivityTypes.cpp).
void RegisterActivityTypes(::Engine::TypeRegistry::Unit& unit);

void RegisterFoundationTypes() {
    // A function-local static runs its initialiser once, even when several threads arrive
    // together; the others wait for it to finish. Nothing called from the lambda may call
    // RegisterFoundationTypes again, because re-entering a static's initialiser on the same thread
    // is undefined behaviour.
    static const bool registered = [] {
        // The tester panel contract comes first: the foundation's panels implement it.
        TesterGUI::RegisterTesterGuiInterfaceTypes();
        // Within this lambda each base or interface is registered before the entries that name it:
        // ICoreServiceBase, then ICoreService, then IAsyncCoreService. Keep that order when adding
        // a type.
        Engine::TypeRegistry::Instance().RegisterAssembly(FoundationAssemblyName, [](Engine::TypeRegistry::Unit& unit) {
            unit.Interface<ICoreServiceBase>("Vantorin.ICoreServiceBase");
            unit.Interface<ICoreService>("Vantorin.ICoreService").Implements<ICoreServiceBase>();
            unit.Interface<IAsyncCoreService>("Vantorin.IAsyncCoreService").Implements<ICoreService>();
            unit.Class<CoreService>("Vantorin.CoreService").Implements<ICoreService>();
            unit.Class<AsyncCoreService>("Vantorin.AsyncCoreService").Implements<IAsyncCoreService>();
            // The module names stay in the registry, flagged obsolete, so they can still be looked
            // up. CoreModule has CoreService as its base and therefore also counts as an
            // ICoreService in searches for inheriting types.
            unit.Interface<ICoreModuleBase>("Vantorin.ICoreModuleBase").Implements<ICoreServiceBase>().Obsolete();
            unit.Interface<ICoreModule>("Vantorin.ICoreModule").Implements<ICoreService>().Obsolete();
            unit.Interface<IAsyncCoreModule>("Vantorin.IAsyncCoreModule").Implements<IAsyncCoreService>().Obsolete();
            unit.Class<CoreModule>("Vantorin.CoreModule").Base<CoreService>().Implements<ICoreModule>().Obsolete();
            unit.Class<AsyncCoreModule>("Vantorin.AsyncCoreModule")
                .Base<AsyncCoreService>()
                .Implements<IAsyncCoreModule>()
                .Obsolete();

            // The tree and the interfaces come ahead of the configuration nodes, which name
            // several of them in their Implements lists.
            unit.Class<PropertyTree>("Vantorin.PropertyTree");
            unit.Class<Config>("Vantorin.Config").Base<PropertyTree>();
            unit.Interface<ICustomJsonSerialization>("Vantorin.ICustomJsonSerialization");
            unit.Interface<IDeserializationCallback>("Vantorin.IDeserializationCallback");
            unit.Interface<IGenericDataProvider>("Vantorin.IGenericDataProvider");
            unit.Interface<IExternalUpdateNotifier>("Vantorin.IExternalUpdateNotifier");
            unit.Interface<IExternalUpdateController>("Vantorin.IExternalUpdateController");
            unit.Interface<IPropertyTreeUpdateWatcher>("Vantorin.IPropertyTreeUpdateWatcher");
            unit.Interface<IContainerUpdateWatcher>("Vantorin.IContainerUpdateWatcher");
            unit.Interface<IVersionedConfigNode>("Vantorin.IVersionedConfigNode");
            // Field ties a text name to a member pointer, so renaming the C++ member does not
            // rename the registered field. The cache is registered before ConfigNode, which holds
            // one as a field.
            unit.Class<GoogleSheetsCache>("Vantorin.GoogleSheetsCache")
                .Field("url", &GoogleSheetsCache::url)
                .Field("sheetsNames", &GoogleSheetsCache::sheetsNames)
                .Field("sheetsGuids", &GoogleSheetsCache::sheetsGuids)
                .Field("preferredSheet", &GoogleSheetsCache::preferredSheet);
            // The editor's bookkeeping stays out of the SDK's documents.
            unit.Class<ConfigNode>("Vantorin.ConfigNode")
                .Implements<IExternalUpdateNotifier, IExternalUpdateController, IDeserializationCallback>()
                .Field("useThisConfig", &ConfigNode::useThisConfig, DontSerializeToJsonAttribute())
                .Field("isUpToDateWithConfig", &ConfigNode::isUpToDateWithConfig, DontSerializeToJsonAttribute())
                .Field("googleSheetsCache", &ConfigNode::googleSheetsCache, DontSerializeToJsonAttribute());
            unit.Class<ConfigNodeExtension>("Vantorin.ConfigNodeExtension");
            unit.Class<JsonConfigNode>("Vantorin.JsonConfigNode")
                .Implements<IExternalUpdateNotifier, IExternalUpdateController>();
            // Inherits the three marked fields of ConfigNode and marks its own data field in the
            // same way.
            unit.Class<SerializedConfigNode>("Vantorin.SerializedConfigNode")
                .Base<ConfigNode>()
                .Implements<IGenericDataProvider>()
                .Field("serializedGenericData", &SerializedConfigNode::serializedGenericData,
                       DontSerializeToJsonAttribute());
            // The field name equals Exceptions::throwExceptionsPropertyPath, the text under which
            // Exceptions::Initialize looks up its switch. Change one without the other and the
            // lookup finds nothing, which turns the switch on. Unlike the fields of ConfigNode,
            // this one carries no attribute that keeps it out of the documents.
            unit.Class<DiagnosticsConfig>("Vantorin.DiagnosticsConfig")
                .Base<ConfigNode>()
                .Field("throwExceptions", &DiagnosticsConfig::throwExceptions);

            using namespace FilteredLogger;
            unit.Interface<ILoggerOutput>("Vantorin.FilteredLogger.ILoggerOutput");
            unit.Interface<ILoggerOutputConfig>("Vantorin.FilteredLogger.ILoggerOutputConfig");
            unit.Interface<ILoggerOutputConfigLoader>("Vantorin.FilteredLogger.ILoggerOutputConfigLoader");
            unit.Class<Output::EngineOutput>("Vantorin.FilteredLogger.Output.EngineOutput").Implements<ILoggerOutput>();
            unit.Class<Output::ConsoleOutput>("Vantorin.FilteredLogger.Output.ConsoleOutput")
                .Implements<ILoggerOutput>();
            unit.Class<BuiltInOutputConfig>("Vantorin.FilteredLogger.BuiltInOutputConfig")
                .Implements<ILoggerOutputConfig>();
            unit.Class<BuiltInOutputConfigLoader>("Vantorin.FilteredLogger.BuiltInOutputConfigLoader")
                .Implements<ILoggerOutputConfigLoader>();

            // These four receive the same unit, so their types belong to FoundationAssemblyName
            // like those above, and can refer to the contracts already registered here.
            RegisterCoreServiceTypes(unit);
            Assets::RegisterAssetsTypes(unit);
            RegisterMetadataTypes(unit);
            RegisterActivityTypes(unit);
        });
        // Separate unit names matter to searches that are limited to one unit: these types are not
        // found under the foundation's name.
        Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.Privacy.Contracts", RegisterPrivacyContractTypes);
        Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.WebConfigurator", RegisterWebConfiguratorTypes);
        // The build's digest of the shipped configuration, found by its full name.
        Engine::TypeRegistry::Instance().RegisterAssembly("Vantorin.Data", [](Engine::TypeRegistry::Unit& unit) {
            using Data::Config::ConfigHash;
            // The hash travels as an attribute value, so code that holds just the type's
            // descriptor can read it without knowing the C++ class.
            unit.Class<ConfigHash>("Vantorin.Data.Config.ConfigHash")
                .With(Data::Config::ConfigHashValueAttribute{ConfigHash::HashValue});
        });
        // The result carries no information; the static merely needs a value to be initialised
        // with.
        return true;
    }();
    (void)registered;
}

}  // namespace Vantorin
