#pragma once

#include "game/world/interaction/Interactable.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <functional>
#include <memory>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class Sound;
}

namespace Tollmere {

class BoundsInfo;
class GrabbedObjectTarget;

// Something the player can carry in the hand socket, drop, throw or hand over. Every animated
// placement runs with the object as its tween target, so a new placement cancels an unfinished one.
class Grabbable : public Interactable, public IGrabbedActions, public IHasBounds {
public:
    using Action = std::function<void()>;
    static constexpr float PlacementDuration = 0.2f;

    // Scene settings.
    Engine::Ref<Engine::Transform> grabPoint;
    bool destroyRigidbodyOnPickUp = false;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> grabSound;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> throwSound;

    // Asks the player to pick the object up.
    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    Engine::Bounds GetBounds(bool withUpdate) final;
    virtual bool CanInteractWithTarget(GrabbedObjectTarget& target);
    // The throw button by default.
    ActionList GetActions() override;

    void OnGrab(Engine::Transform& socket, bool instant, Action onMoveComplete);
    bool TryDrop();
    bool TryThrow(const Engine::Vector3& direction, float throwForce);

    void SetParent(Engine::Transform* socket);
    void SetParentAndResetLocalPositionWithAnim(Engine::Transform& socket, const Engine::Vector3& localPosition,
                                                const Engine::Vector3& localEulerAngles, bool instant,
                                                Action onComplete);
    void SetParentAndResetPositionWithAnim(Engine::Transform& socket, bool instant, Action onComplete);
    void SetParentAndLocalJumpTo(Engine::Transform& socket, const Engine::Vector3& localPosition, float duration,
                                 float jumpPower, Action onComplete);
    void SetParentAndLocalMoveToWithScaleToZero(Engine::Transform& socket, const Engine::Vector3& localPosition,
                                                float duration, bool instant, Action onComplete);
    void MoveWorldPositionAndRotation(const Engine::Vector3& position, const Engine::Quaternion& rotation, bool instant,
                                      Action onComplete);

    // Adds a body when there is none; kinematic while physics is off.
    void SetPhysicsEnabled(bool enabled);
    void DestroyRigidbody();
    void SetColliderEnabled(bool enabled);
    void SetColliderGrabbedLayer();
    void ResetColliderLayer();
    void ResetScale();
    void ResetWorldScale();
    Engine::Vector3 GetGrabOffset() const;

    Engine::Rigidbody* GetRigidbody();
    Engine::Collider* GetCollider();

protected:
    // Kills the unfinished placement (and its completion) of this object.
    void KillOwnTweens();

private:
    void Release();

    Engine::Ref<Engine::Rigidbody> rigidbody;
    Engine::Ref<Engine::Collider> collider;
    Engine::Ref<BoundsInfo> boundsInfo;
};

}  // namespace Tollmere
