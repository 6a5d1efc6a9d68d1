#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Vantorin::Diagnostics {

// Named stopwatches that log how long a piece of work took. Time is counted in ticks of 100 ns from
// a replaceable clock, so tests measure without waiting. Main thread only.
class Performance {
public:
    static constexpr const char* Preamble = "Performance:";
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMillisecond = 10'000;

    // Ticks since any fixed point; none restores the system's monotonic clock.
    using TickSource = std::function<std::int64_t()>;
    static void SetTickSource(TickSource source);

    // Restarts the key's stopwatch, or starts a new one.
    static void StartExecution(const std::string& key);
    // Stops it and logs the time taken. Stopped stopwatches stay registered until restarted.
    static void EndExecution(const std::string& key);
    static bool TryGetExecutionTimeTicks(const std::string& key, std::int64_t& ticks);
    static bool TryGetExecutionTimeSeconds(const std::string& key, double& seconds);

    // Kept for callers that mark profiler samples; this build has no profiler.
    static void BeginProfilerSample(const std::string& sampleName);
    static void EndProfilerSample();

    // For tests: stands in for the check whether the SDK's logger exists yet.
    static void SetLoggerCreatedCheck(std::function<bool()> check);
    // For tests: drops every stopwatch.
    static void Reset();

private:
    struct Stopwatch {
        std::int64_t startedAt = 0;
        std::int64_t elapsed = 0;
        bool running = false;
        std::int64_t ElapsedTicks(std::int64_t now) const { return running ? elapsed + (now - startedAt) : elapsed; }
    };

    static std::int64_t Now();
    static bool LoggerCreated();
    // Through the logger once it exists, else straight to the engine console.
    static void WriteInfo(const std::string& text);

    static std::map<std::string, Stopwatch>& RegisteredExecutions();
};

}  // namespace Vantorin::Diagnostics
