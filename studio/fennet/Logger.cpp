/*
 * Puts the shared prefix before each message and passes it to the engine's log, at info or error
 * level.
 */
#include "studio/fennet/Logger.h"

#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "studio/fennet/FennetSettings.h"

namespace Fennet::Utils {

// Process-wide switches, both on by default; a message is formatted only when its switch is on.
bool Logger::EnableInfos = true;
bool Logger::EnableErrors = true;

void Logger::Info(std::string_view message) {
    if (EnableInfos) Engine::Debug::Log(Engine::Format("{0} {1}", FennetSettings::LoggerPrefix, message));
}

void Logger::Error(std::string_view message) {
    if (EnableErrors) Engine::Debug::LogError(Engine::Format("{0} {1}", FennetSettings::LoggerPrefix, message));
}

}  // namespace Fennet::Utils
