/*
 * Names the engine console output as the provider of the built-in configuration, registering the
 * foundation types before the registry lookup, and gives the loader its one shared configuration.
 */
#include "sdk/foundation/logging/BuiltInOutputConfig.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/logging/LoggerOutputs.h"

namespace Vantorin::FilteredLogger {

const Engine::TypeInfo* BuiltInOutputConfig::OutputProviderType() const {
    RegisterFoundationTypes();
    return Engine::TypeRegistry::Instance().Of<Output::EngineOutput>();
}

BuiltInOutputConfigLoader::BuiltInOutputConfigLoader() : config(std::make_shared<BuiltInOutputConfig>()) {}

}  // namespace Vantorin::FilteredLogger
