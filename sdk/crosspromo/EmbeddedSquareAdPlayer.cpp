#include "sdk/crosspromo/EmbeddedSquareAdPlayer.h"

#include "platform/render/RenderTarget.h"
#include "platform/ui/RawImage.h"
#include "sdk/crosspromo/EmbeddedSquare.h"

namespace Vantorin::CrossPromo {

void EmbeddedSquareAdPlayer::OnPointerClick(::Engine::Input::PointerEventData&) {}
void EmbeddedSquareAdPlayer::OnEnable() {}
void EmbeddedSquareAdPlayer::Update() {}
void EmbeddedSquareAdPlayer::OnDisable() {}
void EmbeddedSquareAdPlayer::OnDestroy() {}

}  // namespace Vantorin::CrossPromo
