#pragma once

#include "platform/core/Event.h"
#include "platform/render/Texture2D.h"
#include "studio/fennet/ContentAsset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Fennet {

// A promotion offered to the client: the promotional video's record, an optional still image, and
// its show counter with the timestamps that decide when the counter starts afresh (kept in the
// preference store under the video's id).
class CrossPromoData {
public:
    // Keeps the stored counter while the stored timestamps are set and not older than the record's;
    // otherwise the counter starts again at the record's show limit.
    explicit CrossPromoData(ContentAsset videoAsset);

    ContentAsset VideoAsset;
    std::shared_ptr<Engine::Render::Texture2D> StaticFrame;

    const std::string& PrefId() const { return VideoAsset.Id; }
    std::int32_t ShowCounter() const;
    void SetShowCounter(std::int32_t value);
    std::int64_t FileTimestamp() const;
    void SetFileTimestamp(std::int64_t value);
    std::int64_t MetaTimestamp() const;
    void SetMetaTimestamp(std::int64_t value);
};

// Frames of an animated image; nothing in the SDK fills one yet.
class CrossPromoGif {
public:
    struct Frame {
        std::shared_ptr<Engine::Render::Texture2D> Texture;
        float Duration = 0;
    };
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<Frame> Frames;
};

// Builds promotion data from one content record.
class CrossPromoDataParser {
public:
    CrossPromoDataParser();
    void Parse(const ContentAsset& asset);
    Engine::Event<const std::shared_ptr<CrossPromoData>&> OnFinishedParsing;
};

// Picks, once per start-up, one promotional video among the cached content and counts its shows.
class CrossPromoManager {
public:
    static constexpr std::string_view VideoPrefix = "crosspromo_";
    static constexpr std::string_view StillImagePrefix = "crosspromostatic_";

    CrossPromoManager();

    void FeedWithAssets(const std::vector<ContentAsset>& assets);
    bool Ready() const { return static_cast<bool>(_currentPromoData); }
    std::shared_ptr<CrossPromoData> GetPromoData();
    void CrossPromoAdClicked(const std::shared_ptr<CrossPromoData>& crossPromoData);

    Engine::Event<> OnInitialized;

private:
    std::shared_ptr<CrossPromoData> _currentPromoData;
    std::vector<ContentAsset> _assets;
};

// Decodes PNG or JPEG bytes into a new texture; none when they do not decode.
std::shared_ptr<Engine::Render::Texture2D> DecodeTexture(const ContentAsset& asset);

}  // namespace Fennet
