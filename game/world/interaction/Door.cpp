/*
 * Swings all leaves of a door together in one tween sequence. Open and Close both run Swing, which
 * changes `open` and sets whileAnimation at once; the sequence's completion clears that flag.
 * Interact does not look at the flag itself, so a tap during a swing is refused only if
 * CanInteract is asked first.
 */
#include "game/world/interaction/Door.h"

#include "platform/tween/Tweens.h"
#include "studio/localization/GameText.h"

namespace Tollmere {

using Engine::Tweening::Tweens;

Engine::Tweening::Tween DoorPivot::Open(float duration) const {
    Engine::Transform* leaf = pivot.get();
    return leaf ? Tweens::LocalRotate(*leaf, openPivotsRotation, duration) : Engine::Tweening::Tween();
}

Engine::Tweening::Tween DoorPivot::Close(float duration) const {
    Engine::Transform* leaf = pivot.get();
    return leaf ? Tweens::LocalRotate(*leaf, closedPivotsRotation, duration) : Engine::Tweening::Tween();
}

bool Door::CanInteract(InteractionInfo& info) {
    // The label is filled even when the answer is false, and names what a tap would do, not the
    // present state.
    info = InteractionInfo::CanInteractInfo(GameText::Localize(open ? "UI_CLOSE" : "UI_OPEN"));
    return canInteract && !whileAnimation;
}

void Door::Interact() {
    if (open)
        Close();
    else
        Open();
}

void Door::Open() { Swing(true); }
void Door::Close() { Swing(false); }

void Door::Swing(bool toOpen) {
    open = toOpen;
    whileAnimation = true;
    auto sequence = Tweens::CreateSequence();
    bool first = true;
    for (const auto& leaf : doorPivots) {
        Engine::Transform* t = leaf.pivot.get();
        if (!t) continue;
        auto turn = Tweens::LocalRotate(*t, toOpen ? leaf.openPivotsRotation : leaf.closedPivotsRotation, duration);
        // The first leaf is appended and the others join it, so they turn at the same time and the
        // sequence lasts one duration however many leaves there are.
        if (first)
            sequence.Append(turn);
        else
            sequence.Join(turn);
        first = false;
    }
    // Without a usable leaf an empty interval stands in, so whileAnimation is still held for the
    // full duration and then cleared.
    if (first) sequence.AppendInterval(duration);
    Engine::Ref<Door> self(this);
    sequence.SetTarget(*this);
    sequence.OnComplete([self] {
        if (Door* door = self.get()) door->whileAnimation = false;
    });
    (toOpen ? OnOpen : OnClose).Raise();
}

}  // namespace Tollmere
