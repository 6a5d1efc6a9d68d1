#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Window {

// Frame times of a run, for the figures printed at quit. Kept as a histogram of 0.01 ms steps up to
// a second (longer frames share its last step), so a run of weeks takes no more memory than a minute.
class FrameTimes {
public:
    void Add(double seconds);
    int count() const { return static_cast<int>(count_); }
    double meanMilliseconds() const;
    // The time that `share` (0..1) of the frames stayed within; nearest rank.
    double PercentileMilliseconds(double share) const;
    // "Frame time: mean 4.21 ms, 95th percentile 6.80 ms, 180 frames"
    std::string Summary() const;

private:
    static constexpr int kStepsPerMillisecond = 100;
    static constexpr std::size_t kSteps = 1000 * kStepsPerMillisecond + 1;
    std::vector<std::uint32_t> steps_;  // allocated at the first frame
    long long count_ = 0;
    double sum_ = 0.0, longest_ = 0.0;
};

}  // namespace Engine::Window
