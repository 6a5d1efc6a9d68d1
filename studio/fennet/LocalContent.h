#pragma once

#include "studio/fennet/ContentAsset.h"

#include <optional>
#include <string>
#include <vector>

namespace Fennet {

// The cached content records and their file in the persistent data folder. The file is read once
// at construction and rewritten in full after every change; when it cannot be written the records
// stay in memory for this run.
class LocalContent {
public:
    static constexpr const char* FileName = "FennetData.dat";

    LocalContent();

    void SaveAsset(const ContentAsset& asset);
    void UpdateAssetMetadata(const ContentEntry& entry);
    void UpdateAssetsExistance(const std::optional<std::vector<ContentEntry>>& content);
    bool GetAsset(const std::string& id, ContentAsset& asset) const;
    // The first record with that id, without a log line.
    const ContentAsset* Find(const std::string& id) const;
    std::vector<ContentAsset> GetAllAssets() const { return _assets; }
    const std::vector<ContentAsset>& Assets() const { return _assets; }
    const std::string& FilePath() const { return filePath_; }

private:
    void Load();
    void Write();

    std::vector<ContentAsset> _assets;
    std::string filePath_;
};

}  // namespace Fennet
