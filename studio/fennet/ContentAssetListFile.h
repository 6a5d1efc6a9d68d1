#pragma once

#include "studio/fennet/ContentAsset.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Fennet {

// The content cache's file: a list of ContentAsset records as one binary object graph (the record
// stream of the .NET binary format: header, library, the list, its array of records, their byte
// arrays, end). The reader accepts exactly the shape the writer produces and checks every length
// against the file before it uses it, so a damaged or foreign file can never choose what is built.
class ContentAssetListFile {
public:
    static constexpr const char* LibraryName = "Fennet, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr const char* AssetTypeName = "Fennet.ContentAsset";

    static std::string ListTypeName();
    static std::vector<std::uint8_t> Write(const std::vector<ContentAsset>& assets);

    enum class Outcome {
        Read,        // `assets` holds the records
        OtherGraph,  // a well-formed start whose root is not a list of records
        Unreadable,  // damaged, cut or of another layout; `error` says why
    };
    struct ReadResult {
        Outcome outcome = Outcome::Unreadable;
        std::vector<ContentAsset> assets;
        std::string error;
    };
    static ReadResult Read(std::span<const std::uint8_t> bytes);
};

}  // namespace Fennet
