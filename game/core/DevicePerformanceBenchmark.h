#pragma once

#include "platform/core/Event.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Routine.h"

#include <string>
#include <string_view>

namespace Tollmere {

enum class BenchmarkResultType { Poor = 1, Good = 2, Great = 3 };
std::string ToString(BenchmarkResultType value);

// Measures the frame rate once per installation, one frame a second, and classifies the device:
// below 30 fps Poor, below 50 Good, otherwise Great. A stored result stops every later run.
class DevicePerformanceBenchmark final : public Engine::SceneBehaviour {
public:
    static constexpr std::string_view _BENCHMARK_RESULT_PREFS_KEY = "BENCHMARK_RESULT";

    // Scene settings.
    bool _startInAwake = false;
    bool _isEnabled = false;
    float _startDelay = 0;
    int _benchmarkDurationInSeconds = 10;

    static inline Engine::Event<BenchmarkResultType> e_OnBenchmarkFinished;

    void StartBenchmark();
    static BenchmarkResultType Classify(double averageFps);

protected:
    void Awake() override;

private:
    Engine::Routine Measure();
    bool running_ = false;
};

}  // namespace Tollmere
