#pragma once

#include "platform/core/Event.h"
#include "studio/fennet/ContentAsset.h"

#include <memory>
#include <vector>

namespace Fennet {

// A promotion offered to the client.
class CrossPromoData {
public:
    explicit CrossPromoData(ContentAsset videoAsset) : VideoAsset(std::move(videoAsset)) {}
    ContentAsset VideoAsset;
};

// Picks the cross-promotion among the cached content. This build offers none yet: each feed only
// announces that it is done.
class CrossPromoManager {
public:
    void FeedWithAssets(const std::vector<ContentAsset>& assets);
    bool Ready() const { return static_cast<bool>(_currentPromoData); }
    std::shared_ptr<CrossPromoData> GetPromoData();
    void CrossPromoAdClicked(const std::shared_ptr<CrossPromoData>& crossPromoData);

    Engine::Event<> OnInitialized;

private:
    std::shared_ptr<CrossPromoData> _currentPromoData;
};

}  // namespace Fennet
