#pragma once

#include "sdk/foundation/logging/CategoryConfig.h"
#include "sdk/foundation/logging/Severity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Object;
class TypeInfo;
}  // namespace Engine

namespace Vantorin::FilteredLogger {

// A destination of log lines. Called from any thread.
class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    virtual void Log(const std::string& message, std::uint32_t priority, Severity severity,
                     const ::Engine::Object* context) = 0;
    virtual void Log(const std::string& message, std::uint32_t priority, Severity severity) = 0;
};

// What one output writes. The logger reads it when the configuration is added; a loader that changes
// it reports the change so that the configuration is added again.
class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    virtual std::optional<std::vector<CategoryConfig>> Categories() const = 0;
    virtual Severity TypeFilter() const = 0;
    // The registered output class; its instance is made through its parameterless factory.
    virtual const ::Engine::TypeInfo* OutputProviderType() const = 0;
    virtual bool DisableBuiltInOutput() const = 0;
};

// Supplies an output configuration; discovered by type and made through its parameterless constructor.
class ILoggerOutputConfigLoader {
public:
    using ConfigPointer = std::shared_ptr<ILoggerOutputConfig>;
    using ChangedHandler = std::function<void(const ConfigPointer& newConfig, const ConfigPointer& oldConfig)>;
    using Token = std::uint64_t;

    virtual ~ILoggerOutputConfigLoader() = default;
    // The LoggerOutputConfigChangedFrom event.
    virtual Token AddLoggerOutputConfigChangedFrom(ChangedHandler handler) = 0;
    virtual void RemoveLoggerOutputConfigChangedFrom(Token token) = 0;
    virtual bool AutogenerateCategories() const = 0;
    // Null when the loader has nothing to add.
    virtual ConfigPointer Load() = 0;
};

}  // namespace Vantorin::FilteredLogger
