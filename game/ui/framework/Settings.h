#pragma once

#include "studio/common/SingletonAsset.h"

#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

// The module's settings asset, for the tools that make panels and popups; nothing reads it while
// the game runs. Its file holds "Name = value" lines.
class Settings : public Common::SingletonAsset<Settings> {
public:
    static constexpr std::string_view AssetExtension = ".vorluisettings";

    std::string PopupsFolderInResourcesPath = "VorlGames/VorlUI/Popups";
    std::string PanelsIdentifiersFolderPath = "Assets/Resources/VorlGames/VorlUI/Identifiers/Panels";

    static std::shared_ptr<Settings> FromText(std::string_view text, std::string_view name);
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
