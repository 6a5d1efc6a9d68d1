#pragma once

#include "platform/physics/Collision.h"

namespace Engine {

// Implemented by behaviours that want to know about contacts of colliders on their object (or carried
// by their object's Rigidbody). Only contacts involving at least one dynamic body are reported.
class ICollisionHandler {
public:
    ICollisionHandler() { ++live_; }
    ICollisionHandler(const ICollisionHandler&) { ++live_; }
    ICollisionHandler& operator=(const ICollisionHandler&) = default;
    virtual ~ICollisionHandler() { --live_; }
    // How many exist; the physics step skips looking for handlers while there are none.
    static int liveCount() { return live_; }

    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }

private:
    static inline int live_ = 0;  // main thread only
};

}  // namespace Engine
