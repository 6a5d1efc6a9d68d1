#pragma once

namespace Engine {

class Collider;

// Implemented by behaviours that want to know about trigger overlaps of colliders on their object (or
// of the colliders their object's Rigidbody carries). Called from the physics step; the behaviour is
// called even while disabled, as long as its object is active.
class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    // Once per physics step while the overlap lasts, from the step after the enter on.
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
};

}  // namespace Engine
