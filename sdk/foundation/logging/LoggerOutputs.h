#pragma once

#include "sdk/foundation/logging/LoggerInterfaces.h"

namespace Vantorin::FilteredLogger::Output {

// The engine console: exactly Info, Warning or Error go to the matching engine log; anything else is dropped.
class EngineOutput : public ILoggerOutput {
public:
    void Log(const std::string& message, std::uint32_t priority, Severity severity,
             const ::Engine::Object* context) override;
    void Log(const std::string& message, std::uint32_t priority, Severity severity) override;
};

// The process's standard output, one line per message of exactly Info, Warning or Error; context ignored.
class ConsoleOutput : public ILoggerOutput {
public:
    void Log(const std::string& message, std::uint32_t priority, Severity severity,
             const ::Engine::Object* context) override;
    void Log(const std::string& message, std::uint32_t priority, Severity severity) override;
};

}  // namespace Vantorin::FilteredLogger::Output
