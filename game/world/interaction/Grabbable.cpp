/*
 * Moves an object between the world, the player's hand and other sockets, and switches its physics
 * to match. OnGrab turns off interaction, physics and collider and then places the object in the
 * socket; Release turns them on again for TryDrop and TryThrow. The socket placements reparent
 * first, then play a sequence that has this object as its target, which is how KillOwnTweens finds
 * it; instant ones set the pose and run the callback before returning. Body, collider and bounds
 * component are looked up on first use and kept in Refs.
 */
#include "game/world/interaction/Grabbable.h"

#include "studio/localization/GameText.h"
#include "game/world/player/ActionsManager.h"
#include "game/world/interaction/BoundsInfo.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/tween/Tweens.h"
#include "studio/audio/AudioManager.h"

namespace Tollmere {

using Engine::Tweening::Tweens;
using Engine::Vector3;

namespace {
void PlaySfx(const std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound>& sound) {
    if (!sound) return;
    if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance()) audio->PlaySfx(sound);
}
void Run(const Grabbable::Action& action) {
    if (action) action();
}
}  // namespace

void Grabbable::Interact() {
    if (auto* manager = PlayerManager::Instance())
        if (auto* player = manager->Player()) player->TryGrabObject(*this);
}

bool Grabbable::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_PICK_UP"));
    // The hand holds one object at a time, so nothing can be picked up while something is carried.
    return canInteract && !PlayerGrabbingController::CurrentGrabbedObject();
}

Engine::Bounds Grabbable::GetBounds(bool withUpdate) {
    if (!boundsInfo) boundsInfo = Engine::Ref<BoundsInfo>(GetComponent<BoundsInfo>());
    BoundsInfo* info = boundsInfo.get();
    // An object without a BoundsInfo reports a default box. With one, withUpdate measures again,
    // which moves the object to the origin for a moment; otherwise the stored box is returned.
    if (!info) return {};
    if (withUpdate) info->UpdateBounds();
    return info->GetBounds();
}

// Accepts no target by default, so GrabbedObjectTarget::CanInteract refuses this object until a
// subclass overrides this.
bool Grabbable::CanInteractWithTarget(GrabbedObjectTarget&) { return false; }

ActionList Grabbable::GetActions() {
    auto* actions = ActionsManager::Instance();
    if (!actions || !actions->ThrowAction) return {};
    return {actions->ThrowAction};
}

void Grabbable::OnGrab(Engine::Transform& socket, bool instant, Action onMoveComplete) {
    canInteract = false;
    SetPhysicsEnabled(false);
    SetColliderEnabled(false);
    SetColliderGrabbedLayer();
    Engine::Ref<Grabbable> self(this);
    // The body is destroyed only when the move ends, and before onMoveComplete runs, so the
    // callback already finds it gone. The Ref covers an object that no longer exists by then;
    // onMoveComplete runs in either case. When instant, all this happens inside this call, before
    // the grab sound.
    SetParentAndResetLocalPositionWithAnim(socket, GetGrabOffset(), Vector3::zero(), instant, [self, onMoveComplete] {
        if (Grabbable* grabbable = self.get())
            if (grabbable->destroyRigidbodyOnPickUp) grabbable->DestroyRigidbody();
        Run(onMoveComplete);
    });
    PlaySfx(grabSound);
}

// A release during the pick-up move ends that move and the action update waiting for it, so nothing
// of the pick-up reaches an object already let go.
void Grabbable::Release() {
    KillOwnTweens();
    SetParent(nullptr);
    canInteract = true;
    // Adds a new body if the pick-up destroyed the old one, so TryThrow has something to push.
    SetPhysicsEnabled(true);
    SetColliderEnabled(true);
}

bool Grabbable::TryDrop() {
    Release();
    ResetColliderLayer();
    return true;
}

bool Grabbable::TryThrow(const Vector3& direction, float throwForce) {
    Release();
    // Must follow Release: until then the body is kinematic and would not react to the force.
    if (auto* body = GetRigidbody()) body->AddForce(direction * throwForce);
    ResetColliderLayer();
    PlaySfx(throwSound);
    return true;
}

// Keeps the world pose while the parent changes, so the object does not jump and the local tweens
// that follow start from where it is seen.
void Grabbable::SetParent(Engine::Transform* socket) { transform().SetParent(socket, true); }

void Grabbable::KillOwnTweens() { Tweens::Kill(*this); }

void Grabbable::SetParentAndResetLocalPositionWithAnim(Engine::Transform& socket, const Vector3& localPosition,
                                                       const Vector3& localEulerAngles, bool instant,
                                                       Action onComplete) {
    SetParent(&socket);
    Engine::Transform& t = transform();
    if (instant) {
        t.SetLocalPosition(localPosition);
        t.SetLocalEulerAngles(localEulerAngles);
        Run(onComplete);
        return;
    }
    // Comes before the new sequence gets its target; the same call after SetTarget would kill the
    // new sequence too.
    KillOwnTweens();
    auto sequence = Tweens::CreateSequence();
    sequence.Append(Tweens::LocalMove(t, localPosition, PlacementDuration));
    sequence.Join(Tweens::LocalRotate(t, localEulerAngles, PlacementDuration));
    sequence.SetTarget(*this);
    sequence.OnComplete([onComplete] { Run(onComplete); });
}

void Grabbable::SetParentAndResetPositionWithAnim(Engine::Transform& socket, bool instant, Action onComplete) {
    SetParentAndResetLocalPositionWithAnim(socket, Vector3::zero(), Vector3::zero(), instant, std::move(onComplete));
}

void Grabbable::SetParentAndLocalJumpTo(Engine::Transform& socket, const Vector3& localPosition, float duration,
                                        float jumpPower, Action onComplete) {
    SetParent(&socket);
    KillOwnTweens();
    auto sequence = Tweens::CreateSequence();
    // A single hop that animates position only; rotation stays as the reparenting left it.
    sequence.Append(Tweens::LocalJump(transform(), localPosition, jumpPower, 1, duration));
    sequence.SetTarget(*this);
    sequence.OnComplete([onComplete] { Run(onComplete); });
}

// Moves the object to a point in the socket while shrinking it to nothing. The scale is not
// restored here, so an object that is to be seen again needs ResetScale or ResetWorldScale.
void Grabbable::SetParentAndLocalMoveToWithScaleToZero(Engine::Transform& socket, const Vector3& localPosition,
                                                       float duration, bool instant, Action onComplete) {
    SetParent(&socket);
    Engine::Transform& t = transform();
    if (instant) {
        t.SetLocalPosition(localPosition);
        t.SetLocalScale(Vector3::zero());
        Run(onComplete);
        return;
    }
    KillOwnTweens();
    auto sequence = Tweens::CreateSequence();
    sequence.Append(Tweens::LocalMove(t, localPosition, duration));
    sequence.Join(Tweens::Scale(t, 0.0f, duration));
    sequence.SetTarget(*this);
    sequence.OnComplete([onComplete] { Run(onComplete); });
}

void Grabbable::MoveWorldPositionAndRotation(const Vector3& position, const Engine::Quaternion& rotation, bool instant,
                                             Action onComplete) {
    Engine::Transform& t = transform();
    // Ends tweens that target the transform itself, which KillOwnTweens does not reach because it
    // looks for this component as the target.
    Tweens::Kill(t);
    if (instant) {
        t.SetPositionAndRotation(position, rotation);
        Run(onComplete);
        return;
    }
    KillOwnTweens();
    auto sequence = Tweens::CreateSequence();
    sequence.Append(Tweens::Move(t, position, PlacementDuration));
    sequence.Join(Tweens::Rotate(t, rotation, PlacementDuration));
    sequence.SetTarget(*this);
    sequence.OnComplete([onComplete] { Run(onComplete); });
}

Engine::Rigidbody* Grabbable::GetRigidbody() {
    // A failed search is not remembered: while the Ref is empty each call looks again, so a body
    // added later is found.
    if (!rigidbody) rigidbody = Engine::Ref<Engine::Rigidbody>(GetComponent<Engine::Rigidbody>());
    return rigidbody.get();
}

Engine::Collider* Grabbable::GetCollider() {
    // The search covers child objects, inactive ones included.
    if (!collider) collider = Engine::Ref<Engine::Collider>(GetComponentInChildren<Engine::Collider>(true));
    return collider.get();
}

void Grabbable::SetPhysicsEnabled(bool enabled) {
    Engine::Rigidbody* body = GetRigidbody();
    // Applies to switching off as well, so an object picked up without a body gains a kinematic
    // one.
    if (!body) {
        body = &sceneObject().AddComponent<Engine::Rigidbody>();
        rigidbody = Engine::Ref<Engine::Rigidbody>(body);
    }
    body->SetIsKinematic(!enabled);
    body->SetUseGravity(enabled);
}

void Grabbable::DestroyRigidbody() {
    if (Engine::Rigidbody* body = GetRigidbody()) {
        // Emptied before the body goes, so the next GetRigidbody searches afresh.
        rigidbody.Reset();
        // At once: a drop right after must find no body and add a fresh one.
        Engine::Object::DestroyAtOnce(body);
    }
}

void Grabbable::SetColliderEnabled(bool enabled) {
    if (Engine::Collider* shape = GetCollider()) shape->SetEnabled(enabled);
}

void Grabbable::SetColliderGrabbedLayer() {
    // Only the object that holds the found collider changes layer; its parents and children keep
    // theirs.
    if (Engine::Collider* shape = GetCollider())
        shape->sceneObject().SetLayer(PlayerInteractionController::GrabbedLayer);
}

void Grabbable::ResetColliderLayer() {
    if (Engine::Collider* shape = GetCollider())
        shape->sceneObject().SetLayer(PlayerInteractionController::InteractablesLayer);
}

void Grabbable::ResetScale() { transform().SetLocalScale(Vector3::one()); }

// Detached, the local scale equals the world scale, so setting it to one gives world size one.
// Reattaching keeps that size: under a parent scaled by 2 the local scale becomes 0.5.
void Grabbable::ResetWorldScale() {
    Engine::Transform& t = transform();
    Engine::Transform* parent = t.parent();
    t.SetParent(nullptr, true);
    t.SetLocalScale(Vector3::one());
    t.SetParent(parent, true);
}

Vector3 Grabbable::GetGrabOffset() const {
    const Engine::Transform* point = grabPoint.get();
    // The limit is on the squared length, so a grab point closer than 0.00001 to the object's
    // origin counts as no offset.
    if (!point || point->localPosition().sqrMagnitude() < 1e-10f) return Vector3::zero();
    // Negated so that the grab point, not the object's origin, lands on the socket: a point at (0,
    // 0.3, 0) places an unscaled object at (0, -0.3, 0).
    return -point->localPosition();
}

}  // namespace Tollmere
