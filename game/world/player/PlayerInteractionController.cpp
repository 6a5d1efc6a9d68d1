/*
 * Casts a ray each frame to choose the object in focus, then checks whether a touch uses that
 * object. Changing focus goes through ClearCurrentInteractable, which undoes the outline, label
 * and focus actions of the old object before the new one gets its own. A tap on the object and a
 * click on the drag area both end in InteractCurrentInteractable, which holds the limits on
 * repeated use. The action list is static and shared with the carrying code, and its changes are
 * announced by CurrentActionsChanged.
 */
#include "game/world/player/PlayerInteractionController.h"

#include "game/core/Utilities.h"
#include "game/world/interaction/InteractionInfoUI.h"
#include "game/world/player/RotationAreaUI.h"
#include "platform/core/Time.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <algorithm>

namespace Tollmere {

using Engine::Physics;
using Engine::QueryTriggerInteraction;
using Engine::Vector3;

void PlayerInteractionController::Awake() { InteractablesLayerMask = interactableLayerMask; }

void PlayerInteractionController::Init(Engine::Render::Camera* camera) {
    playerCamera = Engine::Ref<Engine::Render::Camera>(camera);
    // The default outline is static, so the first controller that has one sets it and later ones
    // leave it alone.
    if (!DefaultOutlineSetting) DefaultOutlineSetting = defaultOutlineSetting;
    // The flag keeps a second Init from subscribing again, which could make one click call the
    // handler twice.
    if (!subscribedToDragArea_) {
        RotationAreaUI::OnPointerClickEvent.Add(this, &PlayerInteractionController::InteractCurrentInteractable);
        subscribedToDragArea_ = true;
    }
}

// The click event is static and can outlive this object, so the handler has to be taken off here.
void PlayerInteractionController::OnDestroy() {
    RotationAreaUI::OnPointerClickEvent.Remove(this, &PlayerInteractionController::InteractCurrentInteractable);
}

// Focus is settled first, so a touch is compared with what the player faces in this frame, not the
// previous one.
void PlayerInteractionController::Update() {
    UpdateCurrentInteractable();
    HandleInteractionInput();
}

// Update no longer runs while disabled, so without this the outline, label and focus actions would
// stay on.
void PlayerInteractionController::OnDisable() { ClearCurrentInteractable(); }

Interactable* PlayerInteractionController::GetInteractableFromHit(const Engine::RaycastHit& hit) {
    Engine::Collider* collider = hit.collider.get();
    if (!collider) return nullptr;
    return collider->GetComponentInParent<Interactable>();
}

// Picks the nearest candidate that can be used now, or simply the nearest when none can. With an
// unusable one at 1.0 and a usable one at 2.0, the one at 2.0 wins. The result points into the
// caller's vector, so that vector must outlive it and stay unchanged. Candidates at equal distance
// keep the order of the ray hits.
const PlayerInteractionController::Candidate* PlayerInteractionController::GetBestInteractableToInteract(
    std::vector<Candidate>& candidates) {
    if (candidates.empty()) return nullptr;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.hit.distance < b.hit.distance; });
    for (const Candidate& c : candidates) {
        InteractionInfo ignored;
        if (c.interactable->CanInteract(ignored)) return &c;
    }
    return &candidates.front();
}

void PlayerInteractionController::UpdateCurrentInteractable() {
    Engine::Transform* start = rayStart.get();
    if (!start) start = &transform();
    const Vector3 origin = start->position();
    Vector3 direction = start->forward();
    direction = direction.magnitude() > 1e-5f ? direction.normalized() : Vector3::zero();

    const auto hits =
        Physics::RaycastAll(origin, direction, maxDistance, interactableLayerMask, QueryTriggerInteraction::Collide);
    if (hits.empty()) {
        if (currentFocused) ClearCurrentInteractable();
        return;
    }
    std::vector<Candidate> candidates;
    for (const auto& hit : hits)
        if (Interactable* interactable = GetInteractableFromHit(hit)) candidates.push_back({interactable, hit});
    const Candidate* best = GetBestInteractableToInteract(candidates);

    enum class Outcome { Clear, Keep, Focus } outcome = Outcome::Clear;
    FocusReason reason = FocusReason::None;
    InteractionInfo info;
    if (best) {
        Interactable& object = *best->interactable;
        // An object already in focus is kept without asking it again, so its label and actions are
        // not rebuilt each frame. For a new one the order matters: being usable comes before
        // offering focus actions, and the explanation of why it can't be used comes last. If none
        // applies, the outcome stays Clear.
        if (currentFocused.get() == &object) {
            outcome = Outcome::Keep;
        } else if (object.CanInteract(info)) {
            outcome = Outcome::Focus, reason = FocusReason::Interaction;
        } else if (object.HaveFocusActions()) {
            outcome = Outcome::Focus, reason = FocusReason::FocusActions;
        } else if (object.ShouldShowCantInteractInfo(info)) {
            outcome = Outcome::Focus, reason = FocusReason::CantInteraction;
        }
    }
    // Something solid in front of the object hides it, also when it is already focused.
    const float reference = best ? best->hit.distance : 0.0f;
    // With the object at 2.0 and a wall at 1.2, focus is cleared; a wall at 2.5 changes nothing.
    // Trigger shapes do not count as obstacles, though they do count as interactables in the ray
    // above.
    Engine::RaycastHit obstacle;
    if (Physics::Raycast(origin, direction, obstacle, maxDistance, obstaclesLayerMask,
                         QueryTriggerInteraction::Ignore) &&
        obstacle.distance < reference)
        outcome = Outcome::Clear;

    switch (outcome) {
        case Outcome::Keep: return;
        case Outcome::Clear: ClearCurrentInteractable(); return;
        case Outcome::Focus: {
            // Clearing the old focus calls into that object and may raise the action event, so the
            // new target is held in a Ref and tested again afterwards.
            Engine::Ref<Interactable> target(best->interactable);
            ClearCurrentInteractable();
            if (target) SetNewCurrentInteractable(*target, reason, info);
            return;
        }
    }
}

void PlayerInteractionController::SetNewCurrentInteractable(Interactable& interactable, FocusReason reason,
                                                            const InteractionInfo& info) {
    currentFocused = Engine::Ref<Interactable>(interactable);
    interactable.SetOutlineVisible(true);
    switch (reason) {
        case FocusReason::CantInteraction: ShowInteractionLabel(info); break;
        case FocusReason::FocusActions: {
            auto actions = interactable.GetFocusActions();
            if (!actions.empty()) AddCurrentActions(actions);
            break;
        }
        case FocusReason::Interaction:
            if (interactable.ShouldShowInteractionInfo()) ShowInteractionLabel(info);
            break;
        case FocusReason::None: break;
    }
}

void PlayerInteractionController::ClearCurrentInteractable() {
    Interactable* focused = currentFocused.get();
    if (!focused) {
        currentFocused.Reset();
        return;
    }
    focused->SetOutlineVisible(false);
    // This asks the object itself rather than remembering the focus reason. Removing actions that
    // were never listed leaves the list as it is, but still raises the change event.
    if (focused->HaveFocusActions()) {
        auto actions = focused->GetFocusActions();
        if (!actions.empty()) RemoveActions(actions);
    }
    currentFocused.Reset();
    HideInteractionInfo();
}

void PlayerInteractionController::InteractCurrentInteractable() {
    Interactable* focused = currentFocused.get();
    if (!focused) return;
    InteractionInfo ignored;
    if (!focused->CanInteract(ignored)) return;
    // A tap and a drag area click can both arrive in one frame; the frame check lets only the
    // first count. The time check then ignores quick repeats: with the default 0.1 s, a use at
    // 5.00 blocks one at 5.06 but not one at 5.12.
    if (lastInteractionFrame == Engine::Time::frameCount()) return;
    if (Engine::Time::time() - lastInteractionTime < interactionTimeOut) return;
    focused->Interact();
    // Dropping the focus makes the next Update judge the object afresh, as using it may have
    // changed what it allows.
    ClearCurrentInteractable();
    lastInteractionTime = Engine::Time::time();
    lastInteractionFrame = Engine::Time::frameCount();
}

void PlayerInteractionController::HandleInteractionInput() {
    if (!currentFocused) return;
    if (Engine::Input::Touchscreen::touchCount() == 0) return;
    const Engine::Input::Touch touch = Engine::Input::Touchscreen::GetTouch(0);
    const bool isTouchingStart = touch.phase == Engine::Input::TouchPhase::Began;
    const bool isTouchEnd = touch.phase == Engine::Input::TouchPhase::Ended;
    // Both times are noted before the UI and camera checks below, so they are recorded even for
    // touches those checks turn away.
    if (isTouchingStart) touchStartTime = Engine::Time::time();
    if (isTouchEnd) touchEndTime = Engine::Time::time();
    if (!isTouchingStart && !isTouchEnd) return;

    const Vector3 screenPoint(touch.position.x, touch.position.y, 0.0f);
    if (Utilities::IsPositionOverUI(screenPoint)) return;
    Engine::Render::Camera* camera = playerCamera.get();
    if (!camera) return;
    const auto ray = camera->ScreenPointToRay(screenPoint);
    // This ray starts from the camera through the finger, unlike the focus ray, which follows the
    // head's forward direction.
    const auto hits = Physics::RaycastAll(ray.origin, ray.direction, maxDistance, interactableLayerMask,
                                          QueryTriggerInteraction::Collide);

    // The touch must begin on the focused object for it to become the candidate; other hits along
    // the ray are passed over.
    if (isTouchingStart) {
        for (const auto& hit : hits) {
            if (GetInteractableFromHit(hit) == currentFocused.get()) {
                currentToInteractCandidate = currentFocused;
                break;
            }
        }
    }
    // The release must also pass through the candidate and come soon enough. With the default
    // limit of 0.2 s, a touch from 3.00 to 3.15 counts as a tap, and one lasting until 3.25 does
    // not.
    if (isTouchEnd && touchEndTime - touchStartTime < touchMaxTime && currentToInteractCandidate) {
        const bool throughCandidate = std::any_of(hits.begin(), hits.end(), [this](const Engine::RaycastHit& hit) {
            return GetInteractableFromHit(hit) == currentToInteractCandidate.get();
        });
        if (throughCandidate) InteractCurrentInteractable();
        currentToInteractCandidate.Reset();
    }
}

void PlayerInteractionController::ShowInteractionLabel(const InteractionInfo& info) {
    if (auto* label = InteractionInfoUI::Instance()) label->Show(info);
}

void PlayerInteractionController::HideInteractionInfo() {
    if (auto* label = InteractionInfoUI::Instance()) label->Hide();
}

void PlayerInteractionController::AddCurrentActions(const ActionList& actions) {
    // Null entries and actions already listed are skipped, so adding the same list twice gives no
    // double buttons.
    for (const auto& action : actions)
        if (action && std::find(CurrentActions.begin(), CurrentActions.end(), action) == CurrentActions.end())
            CurrentActions.push_back(action);
    CurrentActionsChanged.Raise();
}

// Erases one match per action, which is enough because AddCurrentActions keeps entries unique.
// Actions not in the list are ignored.
void PlayerInteractionController::RemoveActions(const ActionList& actions) {
    for (const auto& action : actions)
        if (auto it = std::find(CurrentActions.begin(), CurrentActions.end(), action); it != CurrentActions.end())
            CurrentActions.erase(it);
    CurrentActionsChanged.Raise();
}

void PlayerInteractionController::ClearActions() {
    CurrentActions.clear();
    CurrentActionsChanged.Raise();
}

}  // namespace Tollmere
