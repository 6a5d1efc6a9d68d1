#pragma once

namespace VorlGames::VorlAudio {

// Makes sound assets readable from scene and asset files.
void RegisterSceneTypes();

}  // namespace VorlGames::VorlAudio
