#pragma once

#include "studio/common/Asset.h"

#include <map>
#include <string>
#include <string_view>

namespace VorlGames::VorlAudio {

// A mixer asset with exposed parameters (decibels for volumes), as sound groups route through it.
class AudioMixer : public Common::Asset {
public:
    explicit AudioMixer(std::string assetName = {}) { SetName(std::move(assetName)); }

    // False for a parameter the mixer does not expose.
    bool SetFloat(std::string_view parameter, float value) {
        auto found = parameters.find(std::string(parameter));
        if (found == parameters.end()) return false;
        found->second = value;
        return true;
    }
    bool GetFloat(std::string_view parameter, float& value) const {
        auto found = parameters.find(std::string(parameter));
        if (found == parameters.end()) return false;
        value = found->second;
        return true;
    }

    // Exposed parameters and their values.
    std::map<std::string, float> parameters;
};

}  // namespace VorlGames::VorlAudio
