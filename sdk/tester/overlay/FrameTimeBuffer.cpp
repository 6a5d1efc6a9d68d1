/*
 * Computes range and averages over the frame-time ring; the range skips entries that are not
 * samples, while the averages count them as 0.
 */
#include "sdk/tester/overlay/FrameTimeBuffer.h"

#include <algorithm>

namespace Vantorin::TesterGUI {

namespace {
float SampleOrZero(float entry) { return entry > 0 ? entry : 0; }
}  // namespace

std::pair<float, float> FrameTimeBuffer::GetMinMaxFromRange() const {
    float low = 2147483648.0f, high = -2147483648.0f;
    // Walks every slot of the ring, filled or not; the check below drops the empty ones.
    for (int i = 0; i < sampleCount; ++i) {
        const float entry = (*this)[i];
        if (entry <= 0) continue;
        low = std::min(low, entry);
        high = std::max(high, entry);
    }
    return {low, high};
}

float FrameTimeBuffer::GetAverageFrameTimeInBuffer() {
    const int count = Count();
    float sum = 0;
    for (int i = 0; i < count; ++i) sum += SampleOrZero((*this)[i]);
    // An empty history has no average; 0 keeps the value a number.
    averageInBuffer = count > 0 ? sum / static_cast<float>(count) : 0;
    return averageInBuffer;
}

float FrameTimeBuffer::GetAverageFrameTime(int steps) const {
    // At least one step, so the division below is never by 0.
    steps = std::max(steps, 1);
    const int count = Count();
    float sum = 0;
    for (int k = 0; k < steps && k < count; ++k) sum += SampleOrZero((*this)[count - 1 - k]);
    // Divides by the steps asked for: two entries of 0.02 with 4 steps give 0.01.
    return sum / static_cast<float>(steps);
}

}  // namespace Vantorin::TesterGUI
