#include "studio/fennet/CrossPromoManager.h"

#include "studio/fennet/Logger.h"

namespace Fennet {

void CrossPromoManager::FeedWithAssets(const std::vector<ContentAsset>&) { OnInitialized.Raise(); }

std::shared_ptr<CrossPromoData> CrossPromoManager::GetPromoData() { return _currentPromoData; }

void CrossPromoManager::CrossPromoAdClicked(const std::shared_ptr<CrossPromoData>& crossPromoData) {
    if (!crossPromoData) Utils::Logger::Error("Cross Promo Data in CrossPromoAdClicked function is null");
}

}  // namespace Fennet
