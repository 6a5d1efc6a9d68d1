#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

#include <cstdint>

namespace Engine {

// A component with an enabled switch and the lifecycle callbacks, called by the engine in this order:
// Awake (once, when its object is first active in the hierarchy), OnEnable (each time it becomes enabled
// on an active object), Start (once, before its first Update; for a loaded scene after every object of
// it exists and has awoken), FixedUpdate / Update / LateUpdate while active and enabled, OnDisable,
// OnDestroy (once, if it had awoken). Exceptions thrown by a callback are logged and do not stop the frame.
//
// A class is called every frame only for the Update, FixedUpdate, LateUpdate and OnImmediateGui it
// overrides (the engine reads that from its type); the defaults are empty, so an override may call them.
//
// Execution order: a type that overrides executionOrder() runs each of these callbacks (Awake and
// OnEnable of objects built together, Start, FixedUpdate, Update, LateUpdate) before every
// behaviour of a higher order; equal orders keep the order in which they were enabled (or built).
//   int executionOrder() const override { return -200; }  // before ordinary behaviours (0)
class Behaviour : public Component {
public:
    // Read once, when the behaviour is first enabled or built; must be constant for the type.
    virtual int executionOrder() const { return 0; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return live_; }
    bool didAwake() const { return awoken_; }
    bool didStart() const { return started_; }

protected:
    Behaviour();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // The immediate-mode GUI pass, once a frame after LateUpdate while active and enabled: lay out
    // windows, labels and controls here (platform/ui/ImmediateGui.h).
    virtual void OnImmediateGui() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

private:
    friend class detail::Runtime;

    // Called when the object goes inactive in the hierarchy and when the behaviour is destroyed.
    virtual void StopRoutinesForLifecycle() {}

    static constexpr std::uint8_t kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kImmediateGui = 8;
    // The per-frame callbacks the object's class overrides.
    std::uint8_t OverriddenCallbacks();
    int slots_[4] = {-1, -1, -1, -1};  // position in the engine's fixed/update/late/GUI lists, -1 when not in one
    int startSlot_ = -1;               // position in the pending Start list
    int order_ = 0;                    // executionOrder(), once read
    bool orderRead_ = false;
    std::uint8_t callbacks_ = 0;  // OverriddenCallbacks(), once read
    bool callbacksRead_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not since
};

}  // namespace Engine
