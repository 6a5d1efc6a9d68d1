/*
 * A plain aggregate whose field order matters, since ContentDownloader::RecordFrom fills it by
 * position.
 */
#pragma once

#include "studio/fennet/Configuration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Fennet {

// One cached content item.
struct ContentAsset {
    std::string Id;
    ContentType Type = ContentType::Unknown;
    std::string FilePath;
    std::optional<std::vector<std::uint8_t>> Bytes;  // none for videos
    std::int64_t FileTimestamp = 0;
    std::int64_t MetaTimestamp = 0;
    std::string TargetUrl;
    std::int32_t ShowLimit = 0;
    // Zero means no expiry to CrossPromoManager; other values are compared with the current time
    // in seconds.
    std::int64_t ValidTo = 0;
};

}  // namespace Fennet
