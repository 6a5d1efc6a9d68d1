/*
 * Keeps the cached asset records in memory and mirrors them to one file. Construction reads that
 * file through ContentAssetListFile and logs what it found; from then on lookups use only the
 * in-memory list. The changing methods edit the list first and then call Write, so a failed write
 * costs persistence but not the change itself. Records are matched by linear search, with an
 * asset's Id compared to a content entry's Name.
 */
#include "studio/fennet/LocalContent.h"

#include "platform/runtime/Format.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PersistentData.h"
#include "studio/fennet/ContentAssetListFile.h"
#include "studio/fennet/Logger.h"

#include <algorithm>

namespace Fennet {

using Utils::Logger;

namespace {
std::string_view TypeName(ContentType type) {
    switch (type) {
        case ContentType::Image: return "Image";
        case ContentType::Gif: return "Gif";
        case ContentType::Video: return "Video";
        case ContentType::Unknown: break;
    }
    // Reached for Unknown and also for a value outside the enum, so a type always gets a printable
    // name.
    return "Unknown";
}
}  // namespace

LocalContent::LocalContent() : filePath_(Engine::Storage::PersistentData::Path().string() + "/" + FileName) {
    Load();
    for (const ContentAsset& asset : _assets) {
        Logger::Info("Asset id: " + asset.Id);
        Logger::Info("Asset type: " + std::string(TypeName(asset.Type)));
        Logger::Info("Asset file path: " + asset.FilePath);
        // A record may hold no bytes, which is logged as a count of 0.
        Logger::Info("Asset bytes count: " + std::to_string(asset.Bytes ? asset.Bytes->size() : 0));
        Logger::Info("Asset timestamp: " + std::to_string(asset.FileTimestamp));
        Logger::Info("Asset target url: " + asset.TargetUrl);
        Logger::Info("Asset show limit: " + std::to_string(asset.ShowLimit));
    }
}

void LocalContent::Load() {
    using Engine::Storage::FileSystem;
    // A missing file is not an error: the list stays empty and nothing is logged.
    if (!FileSystem::FileExists(filePath_)) return;
    const auto bytes = FileSystem::ReadBytes(filePath_);
    if (!bytes) {
        Logger::Error("Couldn't deserialize local content: " + bytes.Error());
        return;
    }
    auto result = ContentAssetListFile::Read(bytes.Value());
    switch (result.outcome) {
        case ContentAssetListFile::Outcome::Read:
            _assets = std::move(result.assets);
            Logger::Info(Engine::Format("Loaded {0} assets from {1}", _assets.size(), filePath_));
            break;
        case ContentAssetListFile::Outcome::OtherGraph: Logger::Error("Couldn't load assets from " + filePath_); break;
        case ContentAssetListFile::Outcome::Unreadable:
            Logger::Error("Couldn't deserialize local content: " + result.error);
            break;
    }
}

void LocalContent::Write() {
    const auto status = Engine::Storage::FileSystem::WriteBytes(filePath_, ContentAssetListFile::Write(_assets));
    if (!status)
        Logger::Error("Couldn't save local content to " + filePath_ + ", keeping it for this run: " + status.Error());
}

// Replaces the whole record with the same Id, bytes included, or appends a new one, so saving an
// id twice does not create a duplicate.
void LocalContent::SaveAsset(const ContentAsset& asset) {
    Logger::Info("Saving: " + asset.Id);
    auto it = std::find_if(_assets.begin(), _assets.end(), [&](const ContentAsset& a) { return a.Id == asset.Id; });
    if (it != _assets.end())
        *it = asset;
    else
        _assets.push_back(asset);
    Write();
}

// Copies the entry's fields over the record but leaves its Id and Bytes alone. An entry without a
// record is ignored and causes no write.
void LocalContent::UpdateAssetMetadata(const ContentEntry& entry) {
    auto it = std::find_if(_assets.begin(), _assets.end(), [&](const ContentAsset& a) { return a.Id == entry.Name; });
    if (it == _assets.end()) return;
    it->Type = entry.Type;
    it->FilePath = entry.FilePath;
    it->FileTimestamp = entry.FileTimestamp;
    it->MetaTimestamp = entry.MetaTimestamp;
    it->TargetUrl = entry.Url;
    it->ShowLimit = entry.Limit;
    it->ValidTo = entry.ValidTo;
    Write();
}

void LocalContent::UpdateAssetsExistance(const std::optional<std::vector<ContentEntry>>& content) {
    // Walks from the back because erasing shifts only later elements, which were already checked.
    // The test runs before the decrement, so the unsigned index ends after 0, and an empty list
    // skips the loop.
    for (std::size_t i = _assets.size(); i-- > 0;) {
        // A missing content list counts as listing nothing, so every record is dropped.
        const bool listed = content && std::any_of(content->begin(), content->end(),
                                                   [&](const ContentEntry& e) { return e.Name == _assets[i].Id; });
        if (!listed) _assets.erase(_assets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Write();
}

// The pointer refers into the vector, so a later save or removal can invalidate it; use it before
// changing the records.
const ContentAsset* LocalContent::Find(const std::string& id) const {
    auto it = std::find_if(_assets.begin(), _assets.end(), [&](const ContentAsset& a) { return a.Id == id; });
    return it == _assets.end() ? nullptr : &*it;
}

bool LocalContent::GetAsset(const std::string& id, ContentAsset& asset) const {
    if (const ContentAsset* found = Find(id)) {
        asset = *found;
        return true;
    }
    Logger::Error("Couldn't find an asset: " + id);
    // Clears the caller's object so that a miss cannot leave an earlier asset's data in it.
    asset = ContentAsset{};
    return false;
}

}  // namespace Fennet
