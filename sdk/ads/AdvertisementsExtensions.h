#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/core/TaskCombinators.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/foundation/utility/TimeTracker.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Vantorin::Advertisements::Configuration {
class AdvertisementsConfigNode;
}

namespace Vantorin::Advertisements {

// The ads machinery's shared functions: its configuration node, log helpers, the readiness test of a
// controller's providers and the prepare with time-out, the one way controllers and selectors make a
// provider ready.
//
// PrepareOrTimeout runs on the main thread and waits in real time, so a paused game (time scale 0)
// does not hold ads back. Its answer reaches the awaiter no earlier than the next frame's Update, after
// the provider's StateChanged raise has returned. The task holds the provider until it ends; the
// provider's own load is never cancelled, a time-out only stops waiting for it.
struct AdvertisementsExtensions {
    using Type = const ::Engine::TypeInfo*;

    // The node under "AdvertisementsConfigNode" of the SDK's configuration; fetched again once the
    // configuration it came from was replaced. Null while there is no configuration.
    static std::shared_ptr<Configuration::AdvertisementsConfigNode> ConfigNode();
    // "(Realtime=12.34s)": real time since start-up, for prepare-timing logs.
    static std::string TimeSinceStartup();
    // The unit's display name (AdUnitNameAttribute), else the result interface's simple name.
    static std::string GetAdUnitName(Type resultType);

    // One of the controller's providers of that type is ready. An interface type matches every
    // provider implementing it; a class type matches that class, and with includeDerivedTypes its
    // subclasses too.
    template <class T>
    static bool IsProviderReady(const IAdUnitController<T>* controller, Type providerType, bool includeDerivedTypes) {
        if (!controller || !providerType) return false;
        for (const auto& provider : controller->Providers())
            if (MatchesProviderType<T>(provider.get(), providerType, includeDerivedTypes) && provider->IsReady())
                return true;
        return false;
    }

    // True once the provider is ready; false on failure, after the configured time-out or on
    // cancellation. A ready provider that needs no placement answers true at once, without a prepare.
    template <class T>
    static ::Engine::Task<bool> PrepareOrTimeout(std::shared_ptr<IAdUnitProvider<T>> provider, std::string placement,
                                                 ::Engine::CancellationToken token);
    // The same within timeoutMs (0: only what the provider does inside Prepare counts; -1: no time-out).
    template <class T>
    static ::Engine::Task<bool> PrepareOrTimeout(std::shared_ptr<IAdUnitProvider<T>> provider, std::string placement,
                                                 std::int64_t timeoutMs, ::Engine::CancellationToken token);

    // The provider once it is ready within the configured time-out; null otherwise.
    template <class T>
    static ::Engine::Task<std::shared_ptr<IAdUnitProvider<T>>> PrepareAsync(
        std::shared_ptr<IAdUnitProvider<T>> provider, std::string placement, ::Engine::CancellationToken token = {});

private:
    template <class T>
    static bool MatchesProviderType(const IAdUnitProvider<T>* provider, Type providerType, bool includeDerivedTypes) {
        if (!provider) return false;
        const Type actual = ::Engine::TypeRegistry::Instance().Of(typeid(*provider));
        if (!actual) return false;
        if (providerType->IsInterface() || includeDerivedTypes) return providerType->IsAssignableFrom(actual);
        return actual == providerType;
    }
};

namespace Detail {

// One PrepareOrTimeout call's listener, shared with its state handler while that is attached.
struct PrepareListener {
    ::Engine::TaskCompletionSource<bool> completion;
    ::Engine::CancellationToken token;
    Utility::TimeTracker stopwatch;
    ::Engine::EventToken subscription = 0;
    std::string resultName;
    std::string providerName;
};

// Detaches the listener's handler however the call ends.
class PrepareAttachment {
public:
    PrepareAttachment(::Engine::Event<AdState>& event, std::shared_ptr<PrepareListener> listener)
        : event_(event), listener_(std::move(listener)) {}
    PrepareAttachment(const PrepareAttachment&) = delete;
    PrepareAttachment& operator=(const PrepareAttachment&) = delete;
    ~PrepareAttachment() { event_.Remove(std::exchange(listener_->subscription, 0)); }

private:
    ::Engine::Event<AdState>& event_;
    std::shared_ptr<PrepareListener> listener_;
};

// Cross-promotion and placement-aware providers are prepared even when ready: they must learn the placement.
template <class T>
bool NeedsPlacement(const IAdUnitProvider<T>& provider) {
    return dynamic_cast<const ICrossPromoProvider*>(&provider) ||
           dynamic_cast<const IPlacementAwareAdProvider*>(&provider);
}

// A banner that is already loading is not asked again; the call waits for its load.
template <class T>
bool IsLoadingBanner(const IAdUnitProvider<T>& provider) {
    if constexpr (std::is_same_v<T, IBannerAdResult>)
        return provider.State() == AdState::Preparing && !dynamic_cast<const ICrossPromoProvider*>(&provider);
    else
        return false;
}

std::int64_t ConfiguredPrepareTimeoutMs();
// What ends the wait besides the provider's answer: the time-out in real time, or the token.
::Engine::Task<> TimeoutWait(std::int64_t timeoutMs, const ::Engine::CancellationToken& token);

// The handler's answer once the provider reported a state that settles the prepare.
void AnswerPrepare(PrepareListener& listener, AdState state, bool providerReady);
void FailPrepare(PrepareListener& listener, const std::exception_ptr& error, const char* tag);
// Preparing, Hidden and Default do not settle a prepare.
bool SettlesPrepare(AdState state);

void LogPrepareStart(const PrepareListener& listener, std::int64_t timeoutMs);
void LogPrepareCancelled(const PrepareListener& listener);
void LogPrepareTimeout(const PrepareListener& listener, std::int64_t timeoutMs);

template <class T>
void OnProviderStateChanged(PrepareListener& listener, IAdUnitProvider<T>& provider, AdState state) {
    if (!SettlesPrepare(state)) return;
    try {
        // Off first, so it answers once.
        provider.StateChanged().Remove(std::exchange(listener.subscription, 0));
        AnswerPrepare(listener, state, provider.IsReady());
    } catch (...) {
        FailPrepare(listener, std::current_exception(), "[AdvertisementsExtensions:OnProviderStateChanged]");
    }
}

}  // namespace Detail

template <class T>
::Engine::Task<bool> AdvertisementsExtensions::PrepareOrTimeout(std::shared_ptr<IAdUnitProvider<T>> provider,
                                                                std::string placement,
                                                                ::Engine::CancellationToken token) {
    if (!provider || token.IsCancellationRequested()) return ::Engine::Tasks::FromResult(false);
    if (!Detail::NeedsPlacement(*provider) && provider->IsReady()) return ::Engine::Tasks::FromResult(true);
    return PrepareOrTimeout<T>(std::move(provider), std::move(placement), Detail::ConfiguredPrepareTimeoutMs(),
                               std::move(token));
}

template <class T>
::Engine::Task<bool> AdvertisementsExtensions::PrepareOrTimeout(std::shared_ptr<IAdUnitProvider<T>> provider,
                                                                std::string placement, std::int64_t timeoutMs,
                                                                ::Engine::CancellationToken token) {
    if (!provider || token.IsCancellationRequested()) co_return false;
    if (!Detail::NeedsPlacement(*provider) && provider->IsReady()) co_return true;

    auto listener = std::make_shared<Detail::PrepareListener>();
    listener->token = token;
    listener->resultName = ResultTypeName<T>();
    listener->providerName = ClassNameOf(provider.get());
    const Detail::PrepareAttachment attachment(provider->StateChanged(), listener);
    try {
        Detail::LogPrepareStart(*listener, timeoutMs);
        if (auto* placementAware = dynamic_cast<IPlacementAwareAdProvider*>(provider.get())) {
            placementAware->UpdatePlacement(placement);
            if (token.IsCancellationRequested()) co_return false;
            if (provider->IsReady() && !placementAware->RequiresPreparationCompletion()) co_return true;
        }
        // Attached before Prepare, so a state set inside Prepare is seen. The provider outlives the
        // handler: this call holds it and detaches the handler before letting go.
        IAdUnitProvider<T>* source = provider.get();
        auto handler = [listener, source](AdState state) {
            Detail::OnProviderStateChanged<T>(*listener, *source, state);
        };
        listener->subscription = provider->StateChanged().Add(std::move(handler));
        if (!Detail::IsLoadingBanner<T>(*provider)) provider->Prepare(placement);
        if (token.IsCancellationRequested()) co_return false;
        if (provider->IsReady()) co_return true;

        const auto answer = listener->completion.Task();
        const auto deadline = Detail::TimeoutWait(timeoutMs, token);
        const auto first = ::Engine::Tasks::WhenAny(answer, deadline);
        co_await first;
        if (provider->IsReady()) co_return true;
        if (token.IsCancellationRequested()) {
            Detail::LogPrepareCancelled(*listener);
            co_return false;
        }
        if (deadline.IsCompleted() || answer.IsFaulted()) {
            (void)answer.Exception();
            Detail::LogPrepareTimeout(*listener, timeoutMs);
            co_return false;
        }
    } catch (...) {
        Detail::FailPrepare(*listener, std::current_exception(), "[Advertisements:PrepareOrTimeout]");
    }
    co_return provider->IsReady();
}

template <class T>
::Engine::Task<std::shared_ptr<IAdUnitProvider<T>>> AdvertisementsExtensions::PrepareAsync(
    std::shared_ptr<IAdUnitProvider<T>> provider, std::string placement, ::Engine::CancellationToken token) {
    if (!provider || token.IsCancellationRequested()) co_return nullptr;
    if (!Detail::NeedsPlacement(*provider) && provider->IsReady()) co_return provider;
    const auto prepared =
        PrepareOrTimeout<T>(provider, std::move(placement), Detail::ConfiguredPrepareTimeoutMs(), token);
    const bool ready = co_await prepared;
    co_return ready ? provider : nullptr;
}

}  // namespace Vantorin::Advertisements
