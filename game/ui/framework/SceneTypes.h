#pragma once

namespace VorlGames::VorlUI::Runtime::Scripts {

// Registers the UI framework's components, records, enums and asset kinds for the scene data
// (identifier files: ".panelid" for views, ".popupid" for popups).
void RegisterSceneTypes();

}  // namespace VorlGames::VorlUI::Runtime::Scripts
