/*
 * Chooses a promotional video from the cached content and keeps its remaining shows in the
 * preference store. FeedWithAssets filters the videos, picks one at random and attaches its still
 * image; GetPromoData then hands it out and lowers its counter. Counters live under the asset id,
 * so separate CrossPromoData objects for one video share them, and merely constructing one may
 * reset them.
 */
#include "studio/fennet/CrossPromoManager.h"

#include "platform/runtime/Number.h"
#include "platform/storage/Preferences.h"
#include "studio/fennet/ListExtensions.h"
#include "studio/fennet/Logger.h"
#include "studio/fennet/TimeUtils.h"

namespace Fennet {

using Engine::Storage::Preferences;
using Utils::Logger;

namespace {
// A missing or malformed entry reads as 0, which the CrossPromoData constructor treats as not
// stored.
std::int64_t ReadTimestamp(const std::string& key) {
    std::int64_t value = 0;
    const std::string text = Preferences::GetString(key);
    return Engine::Number::TryParse(text, value) ? value : 0;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

std::shared_ptr<Engine::Render::Texture2D> DecodeTexture(const ContentAsset& asset) {
    if (!asset.Bytes) return nullptr;
    auto texture = std::make_shared<Engine::Render::Texture2D>(1, 1);
    if (!texture->LoadImage(*asset.Bytes)) return nullptr;
    return texture;
}

// --- CrossPromoData -------------------------------------------------------------------------------

CrossPromoData::CrossPromoData(ContentAsset videoAsset) : VideoAsset(std::move(videoAsset)) {
    const std::int64_t storedFile = FileTimestamp();
    const std::int64_t storedMeta = MetaTimestamp();
    // Both timestamps must keep up. With 100 and 50 stored, a record with 100 and 60 restarts the
    // counter at its show limit, even though the file is unchanged.
    const bool current = storedFile >= VideoAsset.FileTimestamp && storedMeta >= VideoAsset.MetaTimestamp &&
                         storedFile != 0 && storedMeta != 0;
    if (current) return;
    SetShowCounter(VideoAsset.ShowLimit);
    SetFileTimestamp(VideoAsset.FileTimestamp);
    SetMetaTimestamp(VideoAsset.MetaTimestamp);
}

std::int32_t CrossPromoData::ShowCounter() const { return Preferences::GetInt("ShowCounter_" + PrefId(), 0); }
void CrossPromoData::SetShowCounter(std::int32_t value) { Preferences::SetInt("ShowCounter_" + PrefId(), value); }
std::int64_t CrossPromoData::FileTimestamp() const { return ReadTimestamp("FileTimestamp_" + PrefId()); }
void CrossPromoData::SetFileTimestamp(std::int64_t value) {
    // Kept as text because the integer preference used for the counter takes only 32 bits.
    Preferences::SetString("FileTimestamp_" + PrefId(), std::to_string(value));
}
std::int64_t CrossPromoData::MetaTimestamp() const { return ReadTimestamp("MetaTimestamp_" + PrefId()); }
void CrossPromoData::SetMetaTimestamp(std::int64_t value) {
    Preferences::SetString("MetaTimestamp_" + PrefId(), std::to_string(value));
}

// --- CrossPromoDataParser -------------------------------------------------------------------------

CrossPromoDataParser::CrossPromoDataParser() {
    OnFinishedParsing.Add([](const std::shared_ptr<CrossPromoData>&) {});
}

// An image that fails to decode still raises the event, with a null result, while types other than
// video and image raise nothing.
void CrossPromoDataParser::Parse(const ContentAsset& asset) {
    std::shared_ptr<CrossPromoData> result;
    if (asset.Type == ContentType::Video) {
        result = std::make_shared<CrossPromoData>(asset);
    } else if (asset.Type == ContentType::Image) {
        if (auto texture = DecodeTexture(asset)) {
            result = std::make_shared<CrossPromoData>(asset);
            result->StaticFrame = std::move(texture);
        } else {
            Logger::Error("Couldn't extract a texture from asset");
        }
    } else {
        return;
    }
    OnFinishedParsing.Raise(result);
}

// --- CrossPromoManager ----------------------------------------------------------------------------

CrossPromoManager::CrossPromoManager() {
    OnInitialized.Add([] {});
}

void CrossPromoManager::FeedWithAssets(const std::vector<ContentAsset>& assets) {
    std::vector<const ContentAsset*> candidates;
    const std::int64_t now = Utils::TimeUtils::NowSeconds();
    for (const ContentAsset& asset : assets) {
        // The underscore in the prefix keeps still images out: "crosspromostatic_" has an "s"
        // where "crosspromo_" ends.
        if (!StartsWith(asset.Id, VideoPrefix) || asset.Type != ContentType::Video) continue;
        // Kept even when expired or used up, so that a later click can reach every video with the
        // same target.
        _assets.push_back(asset);
        // Construction comes before the counter is read because it gives a new or updated video
        // its full show limit.
        const CrossPromoData data(asset);
        if (data.ShowCounter() > 0 && (asset.ValidTo == 0 || now < asset.ValidTo)) candidates.push_back(&asset);
    }
    if (!candidates.empty()) {
        const ContentAsset& chosen = *Utils::ListExtensions::RandomItem(candidates);
        auto promo = std::make_shared<CrossPromoData>(chosen);
        // Swaps the prefix and keeps the rest: "crosspromo_abc" looks for "crosspromostatic_abc".
        const std::string stillId = std::string(StillImagePrefix) + chosen.Id.substr(VideoPrefix.size());
        for (const ContentAsset& asset : assets) {
            if (asset.Id != stillId) continue;
            if (asset.Type == ContentType::Image) promo->StaticFrame = DecodeTexture(asset);
            // The first asset with that id settles the search, even if it is not an image or does
            // not decode; the promotion then has no still frame.
            break;
        }
        _currentPromoData = std::move(promo);
    }
    // Raised even when no video qualified, so listeners should ask Ready.
    OnInitialized.Raise();
}

std::shared_ptr<CrossPromoData> CrossPromoManager::GetPromoData() {
    if (!_currentPromoData) return nullptr;
    // Handing the promotion out counts as a show. The lowered value is stored, so it also decides
    // whether the video qualifies in a later FeedWithAssets.
    _currentPromoData->SetShowCounter(_currentPromoData->ShowCounter() - 1);
    return _currentPromoData;
}

void CrossPromoManager::CrossPromoAdClicked(const std::shared_ptr<CrossPromoData>& crossPromoData) {
    if (!crossPromoData) {
        Logger::Error("Cross Promo Data in CrossPromoAdClicked function is null");
        return;
    }
    for (const ContentAsset& asset : _assets)
        if (asset.TargetUrl == crossPromoData->VideoAsset.TargetUrl) CrossPromoData(asset).SetShowCounter(0);
}

}  // namespace Fennet
