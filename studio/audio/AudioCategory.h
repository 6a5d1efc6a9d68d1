#pragma once

#include "studio/common/Asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlAudio::Runtime::Scripts {

// Names one audio channel; compared by identity, the name is only for objects and log lines.
class AudioCategory : public Common::Asset {
public:
    explicit AudioCategory(std::string assetName = {}) { SetName(std::move(assetName)); }
    // A category file's content is not read: the file names the category.
    static std::shared_ptr<AudioCategory> FromText(std::string_view text, std::string_view name);
};

}  // namespace VorlGames::VorlAudio::Runtime::Scripts
