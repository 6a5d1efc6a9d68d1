#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace Vantorin {

// Tells code that is not a scene component when the object it sits on is enabled, disabled or
// destroyed.
class EngineBehaviourWatcher : public ::Engine::Behaviour {
public:
    ::Engine::Event<> Destroyed;
    ::Engine::Event<> Enabled;
    ::Engine::Event<> Disabled;

protected:
    void OnEnable() override { Enabled.Raise(); }
    void OnDisable() override { Disabled.Raise(); }
    void OnDestroy() override { Destroyed.Raise(); }
};

}  // namespace Vantorin
