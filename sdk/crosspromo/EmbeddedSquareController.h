#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"

#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

// The controller of the embedded-square unit: wraps the next ready entry of a placement's queue whose
// video is on the device in a new EmbeddedSquare, and keeps no reference to it. Main thread.
class EmbeddedSquareController : public AdUnitControllerBase {
public:
    AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
    // None before any waterfall data, without a queue for the placement or its default, or without a
    // ready entry.
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

}  // namespace Vantorin::CrossPromo
