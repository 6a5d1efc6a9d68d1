#pragma once

#include "game/world/interaction/Grabbable.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

namespace Tollmere {

// The one carried object of the game and how it is picked up, dropped and thrown.
class PlayerGrabbingController final : public Engine::SceneBehaviour {
public:
    // Raised whenever the carried object is set or cleared.
    static inline Engine::Event<> GrabbedChanged;
    // None while nothing is carried.
    static Grabbable* CurrentGrabbedObject() { return currentGrabbedObject.get(); }

    // Scene settings.
    Engine::Ref<Engine::Transform> carriableObjectSocket;
    Engine::Ref<Engine::Transform> throwEndPoint;
    float throwForce = 300.0f;

    // Callers check first that nothing is carried.
    bool TryGrab(Grabbable& grabbable, bool instant);
    void DropCurrentGrabbedObject();
    void ThrowCurrentGrabbedObject();
    void ResetGrabbedObject();
    // Unit vector from the socket towards the throw end point; zero when they (nearly) coincide.
    Engine::Vector3 GetThrowDirection() const;

private:
    static inline Engine::Ref<Grabbable> currentGrabbedObject;
};

}  // namespace Tollmere
