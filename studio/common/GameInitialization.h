#pragma once

#include "platform/core/Task.h"
#include "studio/common/IInitializable.h"

#include <span>

namespace VorlGames::VorlMisc::Initialization {

// The registries of the ordered start-up. Managers register while the scene's objects are created
// (through InitializationHandler); the game runs both passes once, after the save has loaded.
// Registrations are held by weak handles: a registered object that has been destroyed is dropped
// from its registry at the next pass instead of being called. Main thread only.
class GameInitialization {
public:
    // The registered objects must be scene components.
    static void RegisterInitializables(std::span<IInitializable* const> initializables);
    static void RegisterInitializable(IInitializable* initializable);
    static void RegisterAsyncInitializables(std::span<IInitializableAsync* const> initializables);
    static void RegisterAsyncInitializable(IInitializableAsync* initializable);

    // Initialize on every registered object by ascending order, equal orders in registration order.
    // An exception from one stops the pass and reaches the caller; later objects stay uninitialised.
    static void InitializeSync();
    // Init on each by the same order, then awaits all their tasks; the first failure fails the task.
    // Completes without waiting a frame when nothing is registered.
    static Engine::Task<> InitializeAsync();

    // Registered and still alive.
    static int InitializableCount();
    static int AsyncInitializableCount();
};

}  // namespace VorlGames::VorlMisc::Initialization
