/*
 * Applies the fixed turn once per Update, unscaled by elapsed time.
 */
#include "game/core/Rotate.h"

namespace VorlGames::VorlMisc {

void Rotate::Update() { transform().Rotate(directions, space); }

}  // namespace VorlGames::VorlMisc
