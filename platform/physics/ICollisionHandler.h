#pragma once

#include "platform/physics/Collision.h"

namespace Engine {

// Implemented by behaviours that want to know about contacts of colliders on their object (or carried
// by their object's Rigidbody). Only contacts involving at least one dynamic body are reported.
class ICollisionHandler {
public:
    virtual ~ICollisionHandler() = default;
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
};

}  // namespace Engine
