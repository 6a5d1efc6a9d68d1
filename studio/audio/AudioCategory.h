#pragma once

#include <string>

namespace VorlGames::VorlAudio {

// Names one audio channel; compared by identity, the name is only for objects and log lines.
class AudioCategory {
public:
    explicit AudioCategory(std::string assetName = {}) : name(std::move(assetName)) {}
    std::string name;
};

}  // namespace VorlGames::VorlAudio
