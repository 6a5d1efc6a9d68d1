#include "sdk/foundation/BuiltInOutputConfig.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/FoundationTypes.h"
#include "sdk/foundation/LoggerOutputs.h"

namespace Vantorin::FilteredLogger {

const Engine::TypeInfo* BuiltInOutputConfig::OutputProviderType() const {
    RegisterFoundationTypes();
    return Engine::TypeRegistry::Instance().Of<Output::EngineOutput>();
}

BuiltInOutputConfigLoader::BuiltInOutputConfigLoader() : config(std::make_shared<BuiltInOutputConfig>()) {}

}  // namespace Vantorin::FilteredLogger
