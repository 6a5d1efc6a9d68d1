#include "platform/window/FrameTimes.h"

#include "platform/runtime/Format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Engine::Window {

double FrameTimes::meanMilliseconds() const {
    if (samples_.empty()) return 0.0;
    return std::accumulate(samples_.begin(), samples_.end(), 0.0) / static_cast<double>(samples_.size()) * 1000.0;
}

double FrameTimes::PercentileMilliseconds(double share) const {
    if (samples_.empty()) return 0.0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size()));
    const auto index = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return sorted[index] * 1000.0;
}

std::string FrameTimes::Summary() const {
    return Format("Frame time: mean {0:0.00} ms, 95th percentile {1:0.00} ms, {2} frames", meanMilliseconds(),
                  PercentileMilliseconds(0.95), count());
}

}  // namespace Engine::Window
