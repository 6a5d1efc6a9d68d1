/*
 * Enters the foundation's service, module and logger types in the runtime's type registry, as one
 * unit under FoundationAssemblyName. Each entry pairs a C++ type with a text name and states which
 * interfaces or base class it has. The service contracts come first, then the obsolete module
 * types tied to them, then the logger output types.
 */
#include "sdk/foundation/FoundationTypes.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/BuiltInOutputConfig.h"
#include "sdk/foundation/CoreService.h"
#include "sdk/foundation/LoggerOutputs.h"

namespace Vantorin {

void RegisterFoundationTypes() {
    // The initialiser of a function-local static runs once even when several threads arrive
    // together, so repeated calls register nothing twice. If it throws, the next call tries again.
    static const bool registered = [] {
        Engine::TypeRegistry::Instance().RegisterAssembly(FoundationAssemblyName, [](Engine::TypeRegistry::Unit& unit) {
            unit.Interface<ICoreServiceBase>("Vantorin.ICoreServiceBase");
            unit.Interface<ICoreService>("Vantorin.ICoreService").Implements<ICoreServiceBase>();
            unit.Interface<IAsyncCoreService>("Vantorin.IAsyncCoreService").Implements<ICoreService>();
            // Only the nearest interface is named; ICoreServiceBase is reached through
            // ICoreService's own entry above.
            unit.Class<CoreService>("Vantorin.CoreService").Implements<ICoreService>();
            unit.Class<AsyncCoreService>("Vantorin.AsyncCoreService").Implements<IAsyncCoreService>();
            // Each Module entry hangs on its Service counterpart, interfaces through Implements
            // and classes through Base, and is marked obsolete.
            unit.Interface<ICoreModuleBase>("Vantorin.ICoreModuleBase").Implements<ICoreServiceBase>().Obsolete();
            unit.Interface<ICoreModule>("Vantorin.ICoreModule").Implements<ICoreService>().Obsolete();
            unit.Interface<IAsyncCoreModule>("Vantorin.IAsyncCoreModule").Implements<IAsyncCoreService>().Obsolete();
            unit.Class<CoreModule>("Vantorin.CoreModule").Base<CoreService>().Implements<ICoreModule>().Obsolete();
            unit.Class<AsyncCoreModule>("Vantorin.AsyncCoreModule")
                .Base<AsyncCoreService>()
                .Implements<IAsyncCoreModule>()
                .Obsolete();

            using namespace FilteredLogger;
            // The using directive shortens only the C++ names; the registered text still spells
            // out the whole namespace.
            unit.Interface<ILoggerOutput>("Vantorin.FilteredLogger.ILoggerOutput");
            unit.Interface<ILoggerOutputConfig>("Vantorin.FilteredLogger.ILoggerOutputConfig");
            unit.Interface<ILoggerOutputConfigLoader>("Vantorin.FilteredLogger.ILoggerOutputConfigLoader");
            unit.Class<Output::EngineOutput>("Vantorin.FilteredLogger.Output.EngineOutput").Implements<ILoggerOutput>();
            unit.Class<Output::ConsoleOutput>("Vantorin.FilteredLogger.Output.ConsoleOutput").Implements<ILoggerOutput>();
            unit.Class<BuiltInOutputConfig>("Vantorin.FilteredLogger.BuiltInOutputConfig").Implements<ILoggerOutputConfig>();
            unit.Class<BuiltInOutputConfigLoader>("Vantorin.FilteredLogger.BuiltInOutputConfigLoader")
                .Implements<ILoggerOutputConfigLoader>();
        });
        return true;
    }();
    (void)registered;
}

}  // namespace Vantorin
