/*
 * Guards the start and stop of services, so that derived classes supply just the work itself. The
 * synchronous base runs the work and then flips its flag; the asynchronous one hands the work a
 * callback and flips its flag and raises an event when that callback arrives. Calls in the wrong
 * state log a warning and do no work.
 */
#include "sdk/foundation/core/CoreService.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/logging/Log.h"

#include <memory>
#include <type_traits>

namespace Vantorin {
namespace {

// Wraps a completion so that only its first call counts.
template <class... Args>
std::function<void(Args...)> Once(std::type_identity_t<std::function<void(Args...)>> completion) {
    // Copies of the returned function share this flag, and the atomic exchange lets one caller
    // through even when two threads report at the same time.
    auto done = std::make_shared<std::atomic<bool>>(false);
    return [done, completion = std::move(completion)](Args... args) {
        if (!done->exchange(true)) completion(args...);
    };
}

}  // namespace

std::string CoreService::FullTypeName() const { return Engine::TypeRegistry::Instance().NameOf(typeid(*this)); }

void CoreService::Initialize() {
    if (isInitialized_) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", FullTypeName());
        return;
    }
    // The flag is set after the work returns, so a service whose start throws still counts as not
    // initialized.
    InitializeService();
    isInitialized_ = true;
}

void CoreService::Deinitialize() {
    if (!isInitialized_) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", FullTypeName());
        return;
    }
    DeinitializeService();
    isInitialized_ = false;
}

std::string AsyncCoreService::FullTypeName() const { return Engine::TypeRegistry::Instance().NameOf(typeid(*this)); }

void AsyncCoreService::Initialize() {
    if (isInitialized_) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", FullTypeName());
        return;
    }
    willInitialize_.Raise();
    InitializeService(Once<bool>([this](bool result) { OnInitializationFinished(result); }));
}

void AsyncCoreService::Deinitialize() {
    if (!isInitialized_) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", FullTypeName());
        // A caller waiting for the stop still gets its answer.
        OnDeinitialized();
        return;
    }
    willDeinitialize_.Raise();
    DeinitializeService(Once<>([this] { OnDeinitialized(); }));
}

// The flag changes before the event is raised, so a handler that asks IsInitialized() sees the new
// state.
void AsyncCoreService::OnInitializationFinished(bool result) {
    isInitialized_ = result;
    (result ? initializationSucceeded_ : initializationFailed).Raise();
}

void AsyncCoreService::OnDeinitialized() {
    isInitialized_ = false;
    deinitialized_.Raise();
}

}  // namespace Vantorin
