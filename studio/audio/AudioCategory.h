#pragma once

#include "studio/common/Asset.h"

#include <string>

namespace VorlGames::VorlAudio {

// Names one audio channel; compared by identity, the name is only for objects and log lines.
class AudioCategory : public Common::Asset {
public:
    explicit AudioCategory(std::string assetName = {}) { SetName(std::move(assetName)); }
};

}  // namespace VorlGames::VorlAudio
