/*
 * Counts frame times into a histogram and reads the percentile back from it; the sum and the
 * longest time are kept beside it, unrounded.
 */
#include "platform/window/FrameTimes.h"

#include "platform/runtime/Format.h"

#include <algorithm>
#include <cmath>

namespace Engine::Window {

void FrameTimes::Add(double seconds) {
    // Written this way round so that NaN is dropped along with negative times.
    if (!(seconds >= 0.0)) return;
    if (steps_.empty()) steps_.assign(kSteps, 0);
    const double milliseconds = seconds * 1000.0;
    const auto step = static_cast<std::size_t>(
        std::min(std::llround(milliseconds * kStepsPerMillisecond), static_cast<long long>(kSteps - 1)));
    ++steps_[step];
    ++count_;
    sum_ += milliseconds;
    longest_ = std::max(longest_, milliseconds);
}

double FrameTimes::meanMilliseconds() const { return count_ == 0 ? 0.0 : sum_ / static_cast<double>(count_); }

double FrameTimes::PercentileMilliseconds(double share) const {
    if (count_ == 0) return 0.0;
    // Half of 5 frames is 2.5, so the third shortest counts; a share of 0 still asks for the
    // first.
    const double rank = std::max(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(count_)), 1.0);
    long long seen = 0;
    for (std::size_t step = 0; step < steps_.size(); ++step) {
        seen += steps_[step];
        // The last step also holds all longer frames, so the longest time stands for it.
        if (static_cast<double>(seen) >= rank)
            return step + 1 == steps_.size() ? longest_ : static_cast<double>(step) / kStepsPerMillisecond;
    }
    return longest_;
}

std::string FrameTimes::Summary() const {
    return Format("Frame time: mean {0:0.00} ms, 95th percentile {1:0.00} ms, {2} frames", meanMilliseconds(),
                  PercentileMilliseconds(0.95), count());
}

}  // namespace Engine::Window
