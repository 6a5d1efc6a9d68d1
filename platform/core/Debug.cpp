#include "platform/core/Debug.h"

#include <iostream>
#include <memory>
#include <mutex>

namespace Engine {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
// Held by shared pointer so a line is written outside the lock: a sink may log again without deadlock.
std::shared_ptr<const Debug::Sink>& CurrentSink() {
    static std::shared_ptr<const Debug::Sink> sink;
    return sink;
}
std::mutex& StreamMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) { Write(LogType::Warning, message, context); }
void Debug::LogError(std::string_view message, const Object* context) { Write(LogType::Error, message, context); }
void Debug::LogException(const std::exception& exception, const Object* context) {
    Write(LogType::Exception, exception.what(), context);
}

void Debug::Write(LogType type, std::string_view message, const Object* context) {
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        (*sink)(type, std::string(message), context);
        return;
    }
    std::lock_guard lock(StreamMutex());
    auto& out = type == LogType::Log ? std::cout : std::cerr;
    out << message << '\n';
    out.flush();
}

Debug::Sink Debug::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    auto previous = CurrentSink() ? *CurrentSink() : Sink{};
    CurrentSink() = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    return previous;
}

}  // namespace Engine
