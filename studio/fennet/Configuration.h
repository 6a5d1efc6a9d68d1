#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Fennet {

enum class ContentType { Unknown = 0, Image = 1, Gif = 2, Video = 3 };

struct AdsNetworkInfo {
    std::int32_t Id = 0;
    std::int32_t TypeId = 0;
    std::string NetworkName;
    std::string TypeName;
    double Weight = 0;
};

struct ContentEntry {
    std::string Name;
    ContentType Type = ContentType::Unknown;
    std::string FilePath;
    std::int64_t ValidTo = 0;  // Unix seconds; 0: no end
    std::int32_t Limit = 0;
    std::string Url;
    std::int64_t MetaTimestamp = 0;
    std::int64_t FileTimestamp = 0;
};

struct MetadataEntry {
    std::string Key;
    std::string Value;
};

// A parsed configuration. Absent lists stay absent (a missing content list is told apart from an empty one).
class Configuration {
public:
    std::optional<std::string> ApplicationKey;
    std::int64_t ConfigurationTimestamp = 0;
    std::int64_t AdsNetworksTimestamp = 0;
    std::int64_t ContentTimestamp = 0;
    std::int64_t MetadataTimestamp = 0;
    std::optional<std::vector<AdsNetworkInfo>> AdsNetworks;
    std::optional<std::vector<ContentEntry>> Content;
    std::optional<std::vector<MetadataEntry>> Metadata;
};

}  // namespace Fennet
