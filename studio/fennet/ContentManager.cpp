#include "studio/fennet/ContentManager.h"

#include "studio/fennet/Logger.h"

namespace Fennet {

ContentManager::ContentManager(std::optional<std::vector<ContentEntry>> content) : _content(std::move(content)) {
    OnContentDownloaded.Add(this, &ContentManager::MarkReady);
}

void ContentManager::Process() { OnContentDownloaded.Raise(); }

bool ContentManager::GetAsset(const std::string& id, ContentAsset& asset) const {
    Utils::Logger::Error("Couldn't find an asset: " + id);
    asset = ContentAsset{};
    return false;
}

std::vector<ContentAsset> ContentManager::GetAllAssets() const { return {}; }

}  // namespace Fennet
