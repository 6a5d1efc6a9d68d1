/*
 * Registers the activity configuration node and the activity service with the engine's type
 * registry under string names, and attaches the service's start-up requirements as attributes.
 */
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/ActivityService.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/core/ServiceAttributes.h"

namespace Vantorin {

void RegisterActivityTypes(::Engine::TypeRegistry::Unit& unit) {
    unit.Class<ActivityConfig>("Vantorin.ActivityConfig")
        .Base<ConfigNode>()
        .Field("activityStateKey", &ActivityConfig::activityStateKey)
        // Stored copies of the node may still carry the key under its former name.
        .Field("activitySubstateKey", &ActivityConfig::activityStateKey, DeserializeOnlyAttribute());
    // The services to wait for are named by plain strings, so the compiler does not notice when
    // one of them is registered under another name.
    unit.Class<ActivityService>("Vantorin.ActivityService")
        .Base<AsyncCoreService>()
        .Implements<IActivityService>()
        .With(RequiredServicesAttribute())
        .With(InitializeAfterServicesAttribute(
            std::vector<std::string>{"Vantorin.FilteredLoggerConfigurator.ILoggerConfiguratorService",
                                     "Vantorin.States.IStateService", "Vantorin.UI.IUIService"}));
}

}  // namespace Vantorin
