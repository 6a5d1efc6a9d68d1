#include "platform/core/Debug.h"

#include "platform/core/FrameHooks.h"
#include "platform/core/MainThreadQueue.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <typeinfo>
#include <vector>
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

struct PendingLine {
    std::string message, stack;
    LogMessageType type;
};
std::mutex& PendingMutex() {
    static std::mutex m;
    return m;
}
std::vector<PendingLine>& Pending() {
    static std::vector<PendingLine> lines;
    return lines;
}
thread_local int raising = 0;
std::atomic<bool> notificationUsed{false};  // nothing is queued until someone may listen
constexpr std::size_t kMaxPending = 10000;  // a stalled main thread must not make the queue grow forever

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

void Raise(const std::string& message, const std::string& stack, LogMessageType type) {
    ++raising;
    try {
        Debug::messageLogged().Raise(message, stack, type);
    } catch (...) {
        // A failing handler must not turn a log line into a crash; the line was written already.
    }
    --raising;
}

void Notify(std::string_view message, std::string stack, LogType type) {
    if (!notificationUsed.load(std::memory_order_acquire)) return;
    const bool now = raising == 0 && MainThreadQueue::IsMainThread();
    if (now) return Raise(std::string(message), stack, ToMessageType(type));
    std::lock_guard lock(PendingMutex());
    if (Pending().size() < kMaxPending)
        Pending().push_back({std::string(message), std::move(stack), ToMessageType(type)});
}

void WriteLine(LogType type, std::string_view message, const Object* context) {
    std::shared_ptr<const Debug::Sink> sink;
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
}  // namespace

LogMessageType ToMessageType(LogType type) {
    switch (type) {
        case LogType::Log: return LogMessageType::Log;
        case LogType::Warning: return LogMessageType::Warning;
        case LogType::Error: return LogMessageType::Error;
        case LogType::Exception: return LogMessageType::Exception;
    }
    return LogMessageType::Log;
}

Debug::MessageLogged& Debug::messageLogged() {
    // Never destroyed: lines written while the process winds down still find it.
    static MessageLogged& event = *new MessageLogged;
    static const bool hooked = [] {
        // Lines of other threads are handed over at the start of every frame.
        FrameHooks::Add(
            FramePhase::BeginFrame, [] { DeliverPendingMessages(); }, -1000);
        return true;
    }();
    (void)hooked;
    notificationUsed.store(true, std::memory_order_release);
    return event;
}

void Debug::DeliverPendingMessages() {
    std::vector<PendingLine> lines;
    {
        std::lock_guard lock(PendingMutex());
        lines.swap(Pending());
    }
    for (const auto& line : lines) Raise(line.message, line.stack, line.type);
}

void Debug::Log(std::string_view message, const Object* context) { Write(LogType::Log, message, context); }
void Debug::LogWarning(std::string_view message, const Object* context) { Write(LogType::Warning, message, context); }
void Debug::LogError(std::string_view message, const Object* context) { Write(LogType::Error, message, context); }
void Debug::LogException(const std::exception& exception, const Object* context) {
    WriteLine(LogType::Exception, exception.what(), context);
    // The exception's type stands first in its stack text: our runtime keeps no call stack with it.
    Notify(exception.what(), TypeName(typeid(exception)) + "\n", LogType::Exception);
}

void Debug::Write(LogType type, std::string_view message, const Object* context) {
    WriteLine(type, message, context);
    Notify(message, {}, type);
}

Debug::Sink Debug::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    auto previous = CurrentSink() ? *CurrentSink() : Sink{};
    CurrentSink() = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    return previous;
}

}  // namespace Engine
