#pragma once

#include "sdk/contracts/CoreServiceContracts.h"

#include <atomic>
#include <functional>
#include <string>

namespace Vantorin {

// Base of services that start within one call. A service implements InitializeService and
// DeinitializeService; Initialize and Deinitialize are the entry points the start-up engine calls.
class CoreService : public virtual ICoreService {
public:
    bool IsInitialized() const final { return isInitialized_; }
    void Initialize() final;
    void Deinitialize() final;

protected:
    virtual void InitializeService() = 0;
    virtual void DeinitializeService() = 0;
    // The registered full name of the concrete service.
    std::string FullTypeName() const;

private:
    bool isInitialized_ = false;
};

// Base of services that finish starting or stopping later: the service calls the callback it is given
// when it is done (with the result, for starting). Each callback takes effect once.
class AsyncCoreService : public virtual IAsyncCoreService {
public:
    using InitializationCallback = std::function<void(bool result)>;
    using DeinitializationCallback = std::function<void()>;

    ::Engine::Event<>& WillInitialize() final { return willInitialize_; }
    ::Engine::Event<>& InitializationSucceeded() final { return initializationSucceeded_; }
    ::Engine::Event<>& InitializationFailed() final { return initializationFailed; }
    ::Engine::Event<>& WillDeinitialize() final { return willDeinitialize_; }
    ::Engine::Event<>& Deinitialized() final { return deinitialized_; }

    bool IsInitialized() const final { return isInitialized_.load(); }
    void Initialize() final;
    void Deinitialize() final;

protected:
    virtual void InitializeService(InitializationCallback callback) = 0;
    virtual void DeinitializeService(DeinitializationCallback callback) = 0;
    std::string FullTypeName() const;

private:
    void OnInitializationFinished(bool result);
    void OnDeinitialized();

    std::atomic<bool> isInitialized_{false};
    ::Engine::Event<> willInitialize_;
    ::Engine::Event<> initializationSucceeded_;
    ::Engine::Event<> initializationFailed;
    ::Engine::Event<> willDeinitialize_;
    ::Engine::Event<> deinitialized_;
};

// Earlier names of the bases; nothing derives from them.
class CoreModule : public CoreService, public virtual ICoreModule {};
class AsyncCoreModule : public AsyncCoreService, public virtual IAsyncCoreModule {};

}  // namespace Vantorin
