#pragma once

#include "game/world/interaction/Interactable.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Transform.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tollmere {

enum class FocusReason { None = 0, Interaction = 1, FocusActions = 2, CantInteraction = 3 };

// The player's focus and taps: every frame a ray from the head picks the object in focus, outlines
// it and shows its label; a short tap on it, or a quick tap on the look-around area, uses it. Also
// holds the shared list of action buttons on offer.
class PlayerInteractionController final : public Engine::SceneBehaviour {
public:
    static constexpr int InteractablesLayer = 12;
    static constexpr int GrabbedLayer = 14;
    static inline int InteractablesLayerMask = 0;
    static inline std::shared_ptr<OutlineSetting> DefaultOutlineSetting;
    static inline ActionList CurrentActions;
    static inline Engine::Event<> CurrentActionsChanged;

    // Scene settings.
    int interactableLayerMask = 1 << InteractablesLayer;
    int obstaclesLayerMask = 1;
    Engine::Ref<Engine::Transform> rayStart;
    float maxDistance = 3.0f;
    std::shared_ptr<OutlineSetting> defaultOutlineSetting;

    Engine::Ref<Interactable> currentFocused;
    Engine::Ref<Interactable> currentToInteractCandidate;
    Engine::Ref<Engine::Render::Camera> playerCamera;
    float touchStartTime = 0.0f;
    float touchEndTime = 0.0f;
    float touchMaxTime = 0.2f;
    float lastInteractionTime = 0.0f;
    std::int64_t lastInteractionFrame = 0;
    float interactionTimeOut = 0.1f;

    void Init(Engine::Render::Camera* camera);
    void InteractCurrentInteractable();
    void ClearCurrentInteractable();
    template <class T>
    bool HaveFocused(T*& out) const {
        out = dynamic_cast<T*>(currentFocused.get());
        return out != nullptr;
    }

    static void AddCurrentActions(const ActionList& actions);
    static void RemoveActions(const ActionList& actions);
    static void ClearActions();

    // The own or nearest ancestor's Interactable of the shape a ray hit.
    static Interactable* GetInteractableFromHit(const Engine::RaycastHit& hit);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Candidate {
        Interactable* interactable;
        Engine::RaycastHit hit;
    };
    void UpdateCurrentInteractable();
    void HandleInteractionInput();
    void SetNewCurrentInteractable(Interactable& interactable, FocusReason reason, const InteractionInfo& info);
    static const Candidate* GetBestInteractableToInteract(std::vector<Candidate>& candidates);
    void ShowInteractionLabel(const InteractionInfo& info);
    void HideInteractionInfo();

    bool subscribedToDragArea_ = false;
};

}  // namespace Tollmere
