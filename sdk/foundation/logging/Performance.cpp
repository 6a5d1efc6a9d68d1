/*
 * Measures named pieces of work and logs their duration. StartExecution stores a start time under
 * a key, EndExecution turns it into a tick count and writes it out, and the TryGet methods read a
 * stopwatch without stopping it. The stopwatches, the clock and the logger check are
 * function-local statics shared by every caller and built on first use.
 */
#include "sdk/foundation/logging/Performance.h"

#include "platform/core/Debug.h"
#include "sdk/foundation/logging/Log.h"

#include <chrono>

namespace Vantorin::Diagnostics {
namespace {

Performance::TickSource& Source() {
    static Performance::TickSource source;
    return source;
}

std::function<bool()>& LoggerCheck() {
    static std::function<bool()> check;
    return check;
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

}  // namespace

std::map<std::string, Performance::Stopwatch>& Performance::RegisteredExecutions() {
    static std::map<std::string, Stopwatch> executions;
    return executions;
}

// An empty source brings back the system clock. Changing the source while a stopwatch runs would
// subtract times with different starting points.
void Performance::SetTickSource(TickSource source) { Source() = std::move(source); }
void Performance::SetLoggerCreatedCheck(std::function<bool()> check) { LoggerCheck() = std::move(check); }
// Drops the stopwatches only; a replaced clock or logger check stays in place.
void Performance::Reset() { RegisteredExecutions().clear(); }

std::int64_t Performance::Now() {
    if (const auto& source = Source()) return source();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Nanoseconds become ticks of 100 ns, with the remainder dropped: 1,234,567 ns gives 12,345
    // ticks.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

bool Performance::LoggerCreated() {
    if (const auto& check = LoggerCheck()) return check();
    return Log::IsCreated();
}

void Performance::WriteInfo(const std::string& text) {
    if (LoggerCreated())
        Log::Info(text);
    else
        ::Engine::Debug::Log(text);
}

void Performance::StartExecution(const std::string& key) {
    // operator[] adds a stopwatch for a new key and returns the present one otherwise, so a second
    // start discards the earlier measurement.
    Stopwatch& watch = RegisteredExecutions()[key];
    watch.elapsed = 0;
    watch.startedAt = Now();
    watch.running = true;
}

void Performance::EndExecution(const std::string& key) {
    auto& executions = RegisteredExecutions();
    const auto found = executions.find(key);
    if (found == executions.end()) {
        // Unlike WriteInfo, this message has no console fallback: before the logger exists, an
        // unknown key is passed over silently.
        if (LoggerCreated())
            Log::Info(std::string(Preamble) + " The key " + Quoted(key) + " not being currently measured. ignoring");
        return;
    }
    Stopwatch& watch = found->second;
    // Must run before running is cleared, since ElapsedTicks adds the time since the start only
    // while running. Ending a stopped key again logs the same time. Started at 1,000 and ended at
    // 26,000, it holds 25,000 ticks, logged as 2 ms because the division is whole.
    watch.elapsed = watch.ElapsedTicks(Now());
    watch.running = false;
    WriteInfo(std::string(Preamble) + " Execution of " + Quoted(key) + " took " +
              std::to_string(watch.elapsed / TicksPerMillisecond) + " ms (" + std::to_string(watch.elapsed) +
              " ticks)");
}

bool Performance::TryGetExecutionTimeTicks(const std::string& key, std::int64_t& ticks) {
    auto& executions = RegisteredExecutions();
    const auto found = executions.find(key);
    if (found == executions.end()) {
        WriteInfo(std::string(Preamble) + " The key " + Quoted(key) + " has not been measured");
        ticks = 0;
        return false;
    }
    ticks = found->second.ElapsedTicks(Now());
    return true;
}

bool Performance::TryGetExecutionTimeSeconds(const std::string& key, double& seconds) {
    std::int64_t ticks = 0;
    const bool measured = TryGetExecutionTimeTicks(key, ticks);
    // An unmeasured key left ticks at 0, so seconds is 0 too. Casting before dividing keeps the
    // fraction: 25,000,000 ticks are 2.5 s.
    seconds = static_cast<double>(ticks) / static_cast<double>(TicksPerSecond);
    return measured;
}

void Performance::BeginProfilerSample(const std::string&) {}
void Performance::EndProfilerSample() {}

}  // namespace Vantorin::Diagnostics
