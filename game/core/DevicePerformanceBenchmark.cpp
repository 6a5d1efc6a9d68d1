/*
 * Decides how fast a device is from a short run of frame-rate samples. StartBenchmark guards the
 * run and starts the Measure routine, which averages the samples, lets Classify sort the average,
 * then raises the event and stores the result under the key that blocks later runs.
 */
#include "game/core/DevicePerformanceBenchmark.h"

#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Format.h"
#include "platform/storage/Preferences.h"

namespace Tollmere {

std::string ToString(BenchmarkResultType value) {
    switch (value) {
        case BenchmarkResultType::Poor: return "Poor";
        case BenchmarkResultType::Good: return "Good";
        case BenchmarkResultType::Great: return "Great";
    }
    return std::to_string(static_cast<int>(value));
}

// Both limits belong to the better class: exactly 30 is Good and exactly 50 is Great.
BenchmarkResultType DevicePerformanceBenchmark::Classify(double averageFps) {
    if (averageFps < 30) return BenchmarkResultType::Poor;
    if (averageFps < 50) return BenchmarkResultType::Good;
    return BenchmarkResultType::Great;
}

void DevicePerformanceBenchmark::Awake() {
    if (_startInAwake) StartBenchmark();
}

void DevicePerformanceBenchmark::StartBenchmark() {
    // running_ covers the time before the stored key exists, so a second call while Measure waits
    // starts no second routine.
    if (Engine::Storage::Preferences::HasKey(_BENCHMARK_RESULT_PREFS_KEY) || !_isEnabled || running_) return;
    if (_benchmarkDurationInSeconds < 1) {
        Engine::Debug::LogError(
            Engine::Format("Device benchmark needs at least one sample, not {0}", _benchmarkDurationInSeconds), this);
        return;
    }
    running_ = true;
    StartRoutine(Measure());
}

Engine::Routine DevicePerformanceBenchmark::Measure() {
    co_await Engine::Tasks::WaitScaledSeconds(_startDelay);
    double sum = 0;
    for (int i = 0; i < _benchmarkDurationInSeconds; ++i) {
        // A frame of a stopped clock has no rate: the sample waits for the next frame that moves.
        while (Engine::Time::deltaTime() <= 0) co_await Engine::Tasks::NextFrame();
        // Averages rates, not frame times: samples of 0.02 s and 0.05 s give 50 and 20, so 35 fps.
        sum += 1.0 / static_cast<double>(Engine::Time::deltaTime());
        co_await Engine::Tasks::WaitScaledSeconds(1);
    }
    const double average = sum / _benchmarkDurationInSeconds;
    const BenchmarkResultType result = Classify(average);
    running_ = false;
    e_OnBenchmarkFinished.Raise(result);
    Engine::Storage::Preferences::SetInt(_BENCHMARK_RESULT_PREFS_KEY, static_cast<int>(result));
    Engine::Debug::LogWarning(Engine::Format("Device Benchmark Result: {0}", result), this);
}

}  // namespace Tollmere
