#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Engine {
class Object;
}

namespace VorlGames::Common {

// A module's log setting: its lines are written only when it is Build.
enum class LogTypes { None = 0, Editor = 1, Build = 2 };

// The studio's tagged logger: every line goes to the engine console, prefixed with the app's package
// identifier ("tag: message") when the app has one. The tag is taken at first use.
class Logger {
public:
    static void Log(std::string_view value);
    static void Log(const Engine::Object* context, std::string_view value);
    // Writes only for LogTypes::Build; editor-only lines never appear in this engine.
    static void Log(std::string_view value, LogTypes logType, const Engine::Object* context);
    static void LogWarning(std::string_view value);
    static void LogWarning(const Engine::Object* context, std::string_view value);
    static void LogError(std::string_view value);
    static void LogError(const Engine::Object* context, std::string_view value);
    static void LogException(const std::exception& exception);
    static void LogException(const Engine::Object* context, const std::exception& exception);
    // For failures caught as `catch (...)`.
    static void LogException(std::exception_ptr exception, const Engine::Object* context = nullptr);

    static const std::string& tag();
};

// "Type.Name: message" for a caught exception (the type in the registry's dotted form).
std::string DescribeException(const std::exception& exception);
std::string DescribeException(std::exception_ptr exception);

}  // namespace VorlGames::Common
