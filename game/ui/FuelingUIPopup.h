#pragma once

#include "platform/core/Event.h"

namespace Tollmere {

// The refuelling window; it raises OnRefuelComplete after each paid refill.
class FuelingUIPopup {
public:
    static inline Engine::Event<> OnRefuelComplete;
};

}  // namespace Tollmere
