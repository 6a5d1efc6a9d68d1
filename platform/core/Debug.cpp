#include "platform/core/Debug.h"

#include <iostream>
#include <mutex>

namespace Engine {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Debug::Sink& CurrentSink() {
    static Debug::Sink sink;
    return sink;
}
}  // namespace

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) { Write(LogType::Warning, message, context); }
void Debug::LogError(std::string_view message, const Object* context) { Write(LogType::Error, message, context); }
void Debug::LogException(const std::exception& exception, const Object* context) {
    Write(LogType::Exception, exception.what(), context);
}

void Debug::Write(LogType type, std::string_view message, const Object* context) {
    std::lock_guard lock(SinkMutex());
    auto& sink = CurrentSink();
    if (sink) {
        sink(type, std::string(message), context);
        return;
    }
    auto& out = type == LogType::Log ? std::cout : std::cerr;
    out << message << '\n';
    out.flush();
}

Debug::Sink Debug::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    auto previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace Engine
