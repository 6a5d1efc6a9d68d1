#pragma once

#include <string>
#include <vector>

namespace Engine::Window {

// Frame times of a run, for the figures printed at quit.
class FrameTimes {
public:
    void Add(double seconds) { samples_.push_back(seconds); }
    int count() const { return static_cast<int>(samples_.size()); }
    double meanMilliseconds() const;
    // The time that `share` (0..1) of the frames stayed within; nearest rank.
    double PercentileMilliseconds(double share) const;
    // "Frame time: mean 4.21 ms, 95th percentile 6.80 ms, 180 frames"
    std::string Summary() const;

private:
    std::vector<double> samples_;
};

}  // namespace Engine::Window
