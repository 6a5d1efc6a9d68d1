#pragma once

#include "sdk/tester/overlay/Buffer.h"

#include <utility>

namespace Vantorin::TesterGUI {

// The FPS graph's history: frame times in seconds, oldest first once the ring has turned, with -1
// marking a placed marker. Entries not above 0 (markers, empty slots) count as no sample. Main thread.
class FrameTimeBuffer : public Buffer<float> {
public:
    explicit FrameTimeBuffer(int size) : Buffer<float>(size), sampleCount(size) {}

    // The last whole-history average.
    float averageInBuffer = 0;

    // Smallest and largest sample; (2147483648, -2147483648) without one.
    std::pair<float, float> GetMinMaxFromRange() const;
    float GetAverageFrameTimeInBuffer();
    float GetLastValue() const { return LastAddedValue(); }
    // The newest `steps` entries summed, no samples and slots older than the history as 0, over `steps`.
    float GetAverageFrameTime(int steps) const;

private:
    int sampleCount;
};

}  // namespace Vantorin::TesterGUI
