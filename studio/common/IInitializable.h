#pragma once

#include "platform/core/Task.h"

namespace VorlGames::VorlMisc::Initialization {

// A manager initialised by the ordered start-up, after the save has loaded; lower orders first.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual int InitializeOrder() const = 0;
    virtual void Initialize() = 0;
};

// The same for managers that finish initialising later; their tasks are awaited together.
class IInitializableAsync {
public:
    virtual ~IInitializableAsync() = default;
    virtual int InitializeOrder() const = 0;
    virtual Engine::Task<> Init() = 0;
};

}  // namespace VorlGames::VorlMisc::Initialization
