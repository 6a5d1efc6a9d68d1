#pragma once

#include "platform/core/Event.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Object;

enum class LogType { Log, Warning, Error, Exception };

// A line's type as the log notification numbers it (stored log files and tools read these numbers).
enum class LogMessageType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
LogMessageType ToMessageType(LogType type);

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

    // The log notification: every line written here, whatever the sink, with its stack text (for an
    // exception its type, then the stack when known; empty for other lines) and its type. Handlers run
    // on the main thread: a line written on another thread, or by a handler while the notification is
    // being raised, reaches them at the next frame. Handlers are removable as with any Event.
    using MessageLogged = Event<const std::string& /*message*/, const std::string& /*stackTrace*/, LogMessageType>;
    static MessageLogged& messageLogged();
    // Lines of other threads waiting for the main thread (tests).
    static void DeliverPendingMessages();
};

}  // namespace Engine
