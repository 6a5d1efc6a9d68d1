#pragma once

#include "platform/core/Event.h"

namespace Vantorin {

// A counting lock flag: locked while raised at least once more than released. Main thread only.
class Semaphore {
public:
    ::Engine::Event<> Unlocked;
    ::Engine::Event<> Locked;

    int Value() const { return value; }
    bool IsLocked() const { return value != 0; }
    bool IsUnlocked() const { return value == 0; }

    // Locked is raised on the step from 0 to 1 only.
    void Raise();
    // At 0 the misuse goes through the exception routine and nothing changes; Unlocked is raised on
    // the step to 0.
    void Release();

private:
    int value = 0;
};

}  // namespace Vantorin
