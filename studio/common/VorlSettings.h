#pragma once

#include "studio/common/SingletonAsset.h"

#include <memory>
#include <string>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace VorlGames::Common {

// Reads "Name = value" lines into the named strings; '#' starts a comment line, unknown names are
// warned about and skipped.
void ReadSettingLines(std::string_view text, std::string_view assetName,
                      std::initializer_list<std::pair<std::string_view, std::string*>> targets);

// The studio's settings asset: where its modules find their content in the built-in resources.
// Its file holds "Name = value" lines; a missing line keeps the default.
class VorlSettings : public SingletonAsset<VorlSettings> {
public:
    static constexpr std::string_view AssetExtension = ".vorlsettings";

    std::string PopupsFolderInResourcesPath = "VorlGames/VorlUI/Popups";
    std::string SoundsFolderInResourcesPath = "VorlGames/VorlAudio/Sounds";
    std::string PanelsIdentifiersFolderPath = "Assets/Resources/VorlGames/VorlUI/Identifiers/Panels";

    static std::shared_ptr<VorlSettings> FromText(std::string_view text, std::string_view name);
};

}  // namespace VorlGames::Common
