#pragma once

#include "sdk/crosspromo/AdQueue.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

#include <map>
#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

// Base of the unit controllers that keep their unit's queued ads by placement: takes the queue
// source's deliveries, answers whether a ready ad exists and steps a queue on after an impression.
// Queues appear with the first entry of a placement and live as long as the controller. Main thread.
class AdUnitControllerBase : public IAdUnitController {
public:
    bool IsAvailable() const override { return isAvailable_; }
    void Initialize() override {}
    void Deinitialize() override {}
    virtual AdUnit SupportedAdUnit() const = 0;
    // The placement used when the asked one has no queue; empty without the "CrossPromo" node.
    virtual std::string DefaultPlacement() const;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    // Appends the entries to their placements' queues (a queue only grows), then prewarms every queue:
    // "offline" for its whole size, the others for the unit's adsDownloadedInAdvance.
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
    // The placement's queue, else the default placement's, has an ad with its content file present.
    bool IsAdAvailableForPlacement(const std::string& placement) override;
    // An empty placement is a misuse, raised through the SDK's exception routine.
    void AdvanceQueue(const std::string& placement) override;

    // The placement's queue, else the default placement's; none when neither exists.
    std::shared_ptr<AdQueue> FindQueue(const std::string& placement) const;
    const std::map<std::string, std::shared_ptr<AdQueue>>& Queues() const { return queues_; }

protected:
    std::map<std::string, std::shared_ptr<AdQueue>> queues_;
    bool isAvailable_ = false;
};

}  // namespace Vantorin::CrossPromo
