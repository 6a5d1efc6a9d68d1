/*
 * Carries log lines to their destination: one class passes them to the engine's debug log, the
 * other writes them to standard output. In each class one Log overload does the work and the other
 * forwards to it. Both drop a severity that is not exactly Info, Warning or Error, so None and
 * combined flags write nothing.
 */
#include "sdk/foundation/logging/LoggerOutputs.h"

#include "platform/core/Debug.h"

#include <cstdio>
#include <mutex>

namespace Vantorin::FilteredLogger::Output {

void EngineOutput::Log(const std::string& message, std::uint32_t, Severity severity, const Engine::Object* context) {
    switch (severity) {
        case Severity::Error: Engine::Debug::LogError(message, context); break;
        case Severity::Warning: Engine::Debug::LogWarning(message, context); break;
        case Severity::Info: Engine::Debug::Log(message, context); break;
        default: break;
    }
}

void EngineOutput::Log(const std::string& message, std::uint32_t priority, Severity severity) {
    Log(message, priority, severity, nullptr);
}

void ConsoleOutput::Log(const std::string& message, std::uint32_t priority, Severity severity, const Engine::Object*) {
    Log(message, priority, severity);
}

void ConsoleOutput::Log(const std::string& message, std::uint32_t, Severity severity) {
    if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) return;
    // Whole lines even when several threads write at once.
    static std::mutex lineMutex;
    std::lock_guard lock(lineMutex);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed while the lock is still held, so the line is out before another thread starts its
    // own.
    std::fflush(stdout);
}

}  // namespace Vantorin::FilteredLogger::Output
