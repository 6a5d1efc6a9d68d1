#pragma once

#include "studio/common/Asset.h"

#include <string>

namespace VorlGames::VorlGameResources {

// A currency's type asset; currencies are registered and found by the asset itself (its identity).
class GameCurrencyType : public Common::Asset {
public:
    std::string displayName;
    std::string sprite;  // resource name of the icon

    virtual std::string GetDisplayName() const { return displayName; }
    virtual const std::string& GetSprite() const { return sprite; }
};

}  // namespace VorlGames::VorlGameResources
