#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

#include <string>

namespace Vantorin::CrossPromo {

// Base of the unit controllers that keep their unit's queued ads by placement. Until the ad queues
// exist this holds no ads: it only records that the queue source delivered, and no placement has a
// ready ad. Main thread only.
class AdUnitControllerBase : public IAdUnitController {
public:
    bool IsAvailable() const override { return isAvailable; }
    void Initialize() override {}
    void Deinitialize() override {}
    virtual AdUnit SupportedAdUnit() const = 0;
    // The placement used when the asked one has no queue; empty without the "CrossPromo" node.
    virtual std::string DefaultPlacement() const;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
    bool IsAdAvailableForPlacement(const std::string& placement) override;
    // An empty placement is a misuse, raised through the SDK's exception routine.
    void AdvanceQueue(const std::string& placement) override;

protected:
    bool isAvailable = false;
};

}  // namespace Vantorin::CrossPromo
