/*
 * Builds a settings object from the text of its asset and gives it the asset's name.
 */
#include "game/ui/framework/Settings.h"

#include "studio/common/VorlSettings.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Misc {

std::shared_ptr<Settings> Settings::FromText(std::string_view text, std::string_view name) {
    auto settings = std::make_shared<Settings>();
    settings->SetName(std::string(name));
    // Each name is paired with the address of the member it fills; those members already hold
    // their declared defaults.
    Common::ReadSettingLines(text, name,
                             {{"PopupsFolderInResourcesPath", &settings->PopupsFolderInResourcesPath},
                              {"PanelsIdentifiersFolderPath", &settings->PanelsIdentifiersFolderPath}});
    return settings;
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Misc
