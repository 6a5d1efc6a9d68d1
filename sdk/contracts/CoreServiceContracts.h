#pragma once

#include "platform/core/Event.h"

namespace Vantorin {

class ICoreServiceBase {
public:
    virtual ~ICoreServiceBase() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

// The marker by which the start-up engine discovers services: every registered concrete class that
// implements it is a service. Service contracts derive from it virtually, so a service that derives
// from a base class and implements its contract has one ICoreService.
class ICoreService : public virtual ICoreServiceBase {};

// A service that finishes starting and stopping later and reports it by these events.
class IAsyncCoreService : public virtual ICoreService {
public:
    virtual ::Engine::Event<>& WillInitialize() = 0;
    virtual ::Engine::Event<>& InitializationSucceeded() = 0;
    virtual ::Engine::Event<>& InitializationFailed() = 0;
    virtual ::Engine::Event<>& WillDeinitialize() = 0;
    virtual ::Engine::Event<>& Deinitialized() = 0;
};

// Earlier names of the contracts, kept for code written against them; nothing derives from them.
class ICoreModuleBase : public virtual ICoreServiceBase {};
class ICoreModule : public virtual ICoreService {};
class IAsyncCoreModule : public virtual IAsyncCoreService {};

}  // namespace Vantorin
