#pragma once

#include "sdk/foundation/logging/LoggerInterfaces.h"

namespace Vantorin::FilteredLogger {

// Engine console output with every severity; present unless a configuration disables it.
class BuiltInOutputConfig : public ILoggerOutputConfig {
public:
    std::optional<std::vector<CategoryConfig>> Categories() const override { return std::nullopt; }
    Severity TypeFilter() const override { return SeverityFilterAll; }
    const ::Engine::TypeInfo* OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return false; }
};

// Always supplies the same built-in configuration; its change event never fires.
class BuiltInOutputConfigLoader : public ILoggerOutputConfigLoader {
public:
    BuiltInOutputConfigLoader();
    Token AddLoggerOutputConfigChangedFrom(ChangedHandler) override { return 0; }
    void RemoveLoggerOutputConfigChangedFrom(Token) override {}
    bool AutogenerateCategories() const override { return config->Categories().has_value(); }
    ConfigPointer Load() override { return config; }

private:
    std::shared_ptr<BuiltInOutputConfig> config;
};

}  // namespace Vantorin::FilteredLogger
