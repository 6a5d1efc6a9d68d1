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
    auto done = std::make_shared<std::atomic<bool>>(false);
    return [done, completion = std::move(completion)](Args... args) {
        if (!done->exchange(true)) completion(args...);
    };
}

}  // namespace

std::string CoreService::FullTypeName() const { return Engine::TypeRegistry::Instance().NameOf(typeid(*this)); }

void CoreService::Initialize() {
    if (isInitialized) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", FullTypeName());
        return;
    }
    InitializeService();
    isInitialized = true;
}

void CoreService::Deinitialize() {
    if (!isInitialized) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", FullTypeName());
        return;
    }
    DeinitializeService();
    isInitialized = false;
}

std::string AsyncCoreService::FullTypeName() const { return Engine::TypeRegistry::Instance().NameOf(typeid(*this)); }

void AsyncCoreService::Initialize() {
    if (isInitialized) {
        Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", FullTypeName());
        return;
    }
    willInitialize.Raise();
    InitializeService(Once<bool>([this](bool result) { OnInitializationFinished(result); }));
}

void AsyncCoreService::Deinitialize() {
    if (!isInitialized) {
        Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", FullTypeName());
        // A caller waiting for the stop still gets its answer.
        OnDeinitialized();
        return;
    }
    willDeinitialize.Raise();
    DeinitializeService(Once<>([this] { OnDeinitialized(); }));
}

void AsyncCoreService::OnInitializationFinished(bool result) {
    isInitialized = result;
    (result ? initializationSucceeded : initializationFailed).Raise();
}

void AsyncCoreService::OnDeinitialized() {
    isInitialized = false;
    deinitialized.Raise();
}

}  // namespace Vantorin
