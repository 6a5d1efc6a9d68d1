#pragma once

namespace Engine {

class Collider;

// Implemented by behaviours that want to know about trigger overlaps of colliders on their object (or
// of the colliders their object's Rigidbody carries). Called from the physics step; the behaviour is
// called even while disabled, as long as its object is active.
class ITriggerHandler {
public:
    ITriggerHandler() { ++live_; }
    ITriggerHandler(const ITriggerHandler&) { ++live_; }
    ITriggerHandler& operator=(const ITriggerHandler&) = default;
    virtual ~ITriggerHandler() { --live_; }
    // How many exist; the physics step skips looking for handlers while there are none.
    static int liveCount() { return live_; }

    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    // Once per physics step while the overlap lasts, from the step after the enter on.
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }

private:
    static inline int live_ = 0;  // main thread only
};

}  // namespace Engine
