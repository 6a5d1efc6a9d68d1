#pragma once

#include "platform/core/Event.h"
#include "studio/fennet/ContentAsset.h"

#include <optional>
#include <vector>

namespace Fennet {

// Keeps the configuration's content items on the device. This build holds no content yet: it is
// ready as soon as it is processed.
class ContentManager {
public:
    explicit ContentManager(std::optional<std::vector<ContentEntry>> content);

    void Process();
    bool GetAsset(const std::string& id, ContentAsset& asset) const;
    std::vector<ContentAsset> GetAllAssets() const;
    bool IsReady() const { return isReady; }

    Engine::Event<> OnContentDownloaded;

private:
    void MarkReady() { isReady = true; }

    std::optional<std::vector<ContentEntry>> _content;
    bool isReady = false;
};

}  // namespace Fennet
