#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Object;

enum class LogType { Log, Warning, Error, Exception };

// The engine console. Lines go to stdout (info) and stderr (the rest) unless a sink is installed;
// callable from any thread.
class Debug {
public:
    using Sink = std::function<void(LogType, const std::string&, const Object* context)>;

    static void Log(std::string_view message, const Object* context = nullptr);
    static void LogWarning(std::string_view message, const Object* context = nullptr);
    static void LogError(std::string_view message, const Object* context = nullptr);
    static void LogException(const std::exception& exception, const Object* context = nullptr);
    static void Write(LogType type, std::string_view message, const Object* context = nullptr);

    // Replaces the console's destination; an empty sink restores the standard streams.
    // Returns the previous sink so a caller can restore it.
    static Sink SetSink(Sink sink);
};

}  // namespace Engine
