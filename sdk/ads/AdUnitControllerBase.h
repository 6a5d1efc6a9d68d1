#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/foundation/utility/TimeTracker.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements {

namespace Detail {
// Provider discovery's filter and test, shared by every result kind.
std::vector<const ::Engine::TypeInfo*> FilterProviderTypes(const std::vector<const ::Engine::TypeInfo*>& types,
                                                           const Configuration::AdvertisementsConfigNode* configNode,
                                                           const ::Engine::TypeInfo* adResultType,
                                                           const ::Engine::TypeInfo* providerContractType,
                                                           bool useDummyProviders);
bool IsMediationProviderType(const ::Engine::TypeInfo* type);
}  // namespace Detail

// The base of every ad unit controller, for the unit of result interface T. It finds and creates the
// unit's providers, takes its selector from the ads service, and runs the prepare pipeline: the
// selector picks a provider, PrepareOrTimeout makes it ready, and the answer of a prepare that a newer
// one overtook is dropped. It keeps the current provider and hands that provider's states to
// StateChangedHandler, shows a provider, and delivers the prepare and result callbacks. The derived
// AdUnitController<T> adds the public prepare and show operations and the events.
//
// Held through a shared_ptr (the ads service owns its controllers): the asynchronous steps hold the
// controller weakly and end quietly once it is gone. The controller owns its providers; its handler
// sits on the current provider only and is taken off every provider when the controller goes. Main
// thread only.
template <class T>
class AdUnitControllerBase : public virtual IAdUnitController<T>,
                             public std::enable_shared_from_this<AdUnitControllerBase<T>> {
public:
    using Provider = std::shared_ptr<IAdUnitProvider<T>>;
    using Selector = std::shared_ptr<ISelector<T>>;
    using Type = const ::Engine::TypeInfo*;

    // The first tag of the log lines.
    static constexpr const char* Advertisements = "Advertisements";

    AdUnitControllerBase(const AdUnitControllerBase&) = delete;
    AdUnitControllerBase& operator=(const AdUnitControllerBase&) = delete;
    ~AdUnitControllerBase() override {
        for (const auto& provider : providers) RemoveHandlerFrom(provider);
        RemoveHandlerFrom(currentProvider);
    }

    const std::vector<Provider>& Providers() const override { return providers; }
    ::Engine::Event<bool>& AvailabilityChanged() override { return availabilityChanged_; }
    Provider CurrentProvider() const override { return currentProvider; }
    ::Engine::Event<AdState>& StateChanged() override { return stateChanged_; }
    // The current provider's state; Default without one.
    AdState State() const override { return currentProvider ? currentProvider->State() : AdState::Default; }

    // Starts a working life with these providers and this selector. Prepares at once when provider
    // discovery said so (a unit whose providers were only supplied does not).
    void Initialize(std::vector<Provider> suppliedProviders, Selector selector) override;
    // Discovers the providers, takes the selector from the ads service in Core, then the form above.
    void Initialize() override;
    // Ends the working life: drops the providers and cancels the running prepare and the lifecycle token.
    void Deinitialize() override;

    // Drops dummy providers unless allowed, and, when the configuration names a mediation provider
    // source, every mediation provider but the one the source names for this unit. Order is kept.
    static std::vector<Type> FilterProviderTypes(const std::vector<Type>& types,
                                                 const Configuration::AdvertisementsConfigNode* configNode,
                                                 Type adResultType, Type providerContractType, bool useDummyProviders) {
        return Detail::FilterProviderTypes(types, configNode, adResultType, providerContractType, useDummyProviders);
    }
    static bool IsMediationProviderType(Type type) { return Detail::IsMediationProviderType(type); }

protected:
    AdUnitControllerBase() = default;

    // A fresh result record of the unit's kind.
    virtual std::shared_ptr<T> GetDefaultResult() = 0;
    // Every state of the current provider, and the states the pipeline reports.
    virtual void StateChangedHandler(AdState newState) = 0;
    virtual void AttachProviderStateChangedHandler(const Provider& provider);
    virtual void DetachProviderStateChangedHandler(const Provider& provider);
    // The prepare pipeline; `immediate` when the show path selects for a show at once (no state is
    // reported then). Fails when the unit has no selector.
    virtual ::Engine::Task<> PrepareInternal(std::string placement, bool immediate);
    virtual void HandleFinish(std::shared_ptr<T> result) = 0;
    virtual void HandleShowFailed(std::string reason) = 0;

    void SetCurrentProvider(Provider provider);
    ::Engine::CancellationToken LifecycleCancellationToken() const { return lifecycleCancellationTokenSource.Token(); }
    static bool DebugProviderStateChanges();
    static ::Engine::Task<bool> EnsureProviderReady(Provider provider, std::string placement,
                                                    ::Engine::CancellationToken token) {
        return AdvertisementsExtensions::PrepareOrTimeout<T>(std::move(provider), std::move(placement),
                                                             std::move(token));
    }
    // Every provider has the form with custom data, so the data always reaches it.
    static void ShowProvider(const Provider& provider, const std::string& placement, const std::string& customData) {
        if (provider) provider->Show(placement, customData);
    }
    // Answers the pending prepare request once, then tells AvailabilityChanged.
    void SendPrepareCallback(bool result);
    void SendResultCallback(const T& result);
    std::shared_ptr<T> GetFailedResult(std::string reason);
    // Starts a prepare unless one runs or a show is pending or on screen; failures are logged.
    void DelayedPrepare(std::string placement, bool delay);
    // One created and initialised instance of every provider class for T that the configuration lets through.
    std::vector<Provider> GetProviders();

    std::vector<Provider> providers;
    bool prepareOnFinished = false;
    bool retryPrepareOnFailed = false;
    // Placement of the newest prepare that passed its checks.
    std::string currentPlacement;
    std::function<void(const T&)> finishedCallback;
    std::function<void(bool)> prepareResultCallback;
    // The running prepare nobody waits for.
    ::Engine::Task<> prepareTask;
    ::Engine::Task<> showTask;
    bool prepareOnInitialize = false;
    // Of the newest prepare; none before the first.
    std::optional<::Engine::CancellationTokenSource> cancelTokenSource;
    ::Engine::CancellationTokenSource lifecycleCancellationTokenSource;
    // Prepares that passed their checks; tells a stale answer from the newest.
    std::int32_t prepareGeneration = 0;
    bool isCurrentlyShowing = false;
    bool isShowPending = false;
    Selector currentSelector;

private:
    using Owner = std::weak_ptr<AdUnitControllerBase>;

    static ::Engine::Task<> RunPrepare(Owner owner, std::string placement, bool immediate);
    static ::Engine::Task<Provider> SelectProviderWithReadiness(Owner owner, std::string placement, bool immediate,
                                                                ::Engine::CancellationToken token);
    static ::Engine::Task<> RunDelayedPrepare(Owner owner, std::string placement, bool delay);

    Owner Self();
    std::string Name() const { return ClassNameOf(this); }
    void RemoveHandlerFrom(const Provider& provider) {
        if (provider) provider->StateChanged().Remove(this, &AdUnitControllerBase::StateChangedHandler);
    }

    ::Engine::Event<bool> availabilityChanged_;
    Provider currentProvider;
    ::Engine::Event<AdState> stateChanged_;
};

// ---- working life ----

template <class T>
void AdUnitControllerBase<T>::Initialize(std::vector<Provider> suppliedProviders, Selector selector) {
    if (lifecycleCancellationTokenSource.IsCancellationRequested())
        lifecycleCancellationTokenSource = ::Engine::CancellationTokenSource();
    providers = std::move(suppliedProviders);
    currentSelector = std::move(selector);
    if (!currentSelector)
        Log::ErrorFormat("[{0}:{1}:{2}] Selector returned from service was null.", Advertisements, Name(),
                         "Initialize");
    if (prepareOnInitialize && currentSelector) DelayedPrepare("initialPlacement", false);
}

template <class T>
void AdUnitControllerBase<T>::Initialize() {
    auto discovered = GetProviders();
    Selector selector;
    if (const auto service = Core::GetService<AdvertisementsService>()) selector = service->GetSelector<T>();
    Initialize(std::move(discovered), std::move(selector));
}

template <class T>
void AdUnitControllerBase<T>::Deinitialize() {
    prepareResultCallback = nullptr;
    prepareTask = {};
    lifecycleCancellationTokenSource.Cancel();
    for (const auto& provider : providers) {
        DetachProviderStateChangedHandler(provider);
        if (provider) provider->Deinitialize();
    }
    SetCurrentProvider(nullptr);
    providers = {};
    if (cancelTokenSource) cancelTokenSource->Cancel();
    prepareOnFinished = false;
}

template <class T>
typename AdUnitControllerBase<T>::Owner AdUnitControllerBase<T>::Self() {
    auto self = this->weak_from_this();
    if (self.expired())
        throw std::logic_error("An ad unit controller must be held by a shared_ptr before it prepares.");
    return self;
}

// ---- provider discovery ----

template <class T>
std::vector<typename AdUnitControllerBase<T>::Provider> AdUnitControllerBase<T>::GetProviders() {
    std::vector<Provider> found;
    const Type contract = TypeOf<IAdUnitProvider<T>>();
    std::vector<Type> types = contract ? Utility::ReflectionUtility::GetInheritingTypes(contract) : std::vector<Type>();

    const auto node = AdvertisementsExtensions::ConfigNode();
    const auto record = node ? node->template GetConfigForAdUnit<T>()
                             : std::make_shared<Configuration::AdvertisementsAdUnitConfiguration>();
    prepareOnInitialize = record->autoPrepare;
    prepareOnFinished = record->AutoPrepareOnFinished();
    retryPrepareOnFailed = record->AutoPrepareOnPrepareFailed();

    const Type dummy = TypeOf<IDummyProvider>();
    const bool dummiesExist = dummy && !Utility::ReflectionUtility::GetInheritingTypes(dummy).empty();
    types = FilterProviderTypes(types, node.get(), TypeOf<T>(), contract,
                                dummiesExist && node && node->useDummyProvidersOnDevice);

    for (const Type type : types) {
        // A class without a parameterless constructor is not meant to be discovered.
        if (!type->CanCreateInstance()) continue;
        try {
            const auto made = type->CreateInstance();
            auto provider = made ? std::static_pointer_cast<IAdUnitProvider<T>>(type->CastTo(made, contract)) : nullptr;
            if (!provider) {
                Log::ErrorFormat(
                    "[{0}:{1}]: Failed to create instance of {2} (Possibly not implementing IAdsProviderAsync<{3}>).",
                    Advertisements, "AdUnitController", type->FullName(), ResultTypeName<T>());
                continue;
            }
            provider->Initialize();
            found.push_back(std::move(provider));
        } catch (const std::exception& error) {
            Log::ErrorFormat("[{0}] Exception when initializing provider {1} {2}", Name(), type->Name(),
                             std::string(error.what()));
        }
    }
    return found;
}

// ---- current provider and its handler ----

template <class T>
void AdUnitControllerBase<T>::SetCurrentProvider(Provider provider) {
    if (DebugProviderStateChanges() && provider != currentProvider) {
        if (provider)
            Log::InfoFormat("[{0}] Changing current provider to {1} isReady={2}", Name(), ClassNameOf(provider.get()),
                            provider->IsReady());
        else
            Log::Info("[" + Name() + "] Changing current provider to null");
    }
    currentProvider = std::move(provider);
}

template <class T>
void AdUnitControllerBase<T>::AttachProviderStateChangedHandler(const Provider& provider) {
    if (!provider) return;
    // Remove first, so a provider chosen again is not told twice.
    RemoveHandlerFrom(provider);
    provider->StateChanged().Add(this, &AdUnitControllerBase::StateChangedHandler);
}

template <class T>
void AdUnitControllerBase<T>::DetachProviderStateChangedHandler(const Provider& provider) {
    RemoveHandlerFrom(provider);
}

template <class T>
bool AdUnitControllerBase<T>::DebugProviderStateChanges() {
    const auto node = AdvertisementsExtensions::ConfigNode();
    return node && node->debugProviderStateChanges;
}

// ---- callbacks ----

template <class T>
void AdUnitControllerBase<T>::SendPrepareCallback(bool result) {
    if (auto callback = prepareResultCallback) callback(result);
    // Cleared after the call, so a callback stored while it ran is dropped too.
    prepareResultCallback = nullptr;
    availabilityChanged_.Raise(result);
}

template <class T>
void AdUnitControllerBase<T>::SendResultCallback(const T& result) {
    if (auto callback = finishedCallback) callback(result);
    finishedCallback = nullptr;
}

template <class T>
std::shared_ptr<T> AdUnitControllerBase<T>::GetFailedResult(std::string reason) {
    auto result = GetDefaultResult();
    if (result) {
        result->SetWasSuccess(false);
        result->SetErrorDescription(std::move(reason));
    }
    return result;
}

// ---- prepare pipeline ----

template <class T>
::Engine::Task<> AdUnitControllerBase<T>::PrepareInternal(std::string placement, bool immediate) {
    return RunPrepare(Self(), std::move(placement), immediate);
}

template <class T>
::Engine::Task<> AdUnitControllerBase<T>::RunPrepare(Owner owner, std::string placement, bool immediate) {
    auto self = owner.lock();
    if (!self) co_return;
    const std::string name = self->Name();
    const AdState state = self->State();
    if (self->isCurrentlyShowing || state == AdState::WillShow || state == AdState::Showing ||
        (!immediate && self->isShowPending)) {
        Log::InfoFormat(
            "[{0}:{1}:{2}] PrepareInternal called while ad is showing or pending, skipping provider switch "
            "(provider={3}).",
            Advertisements, name, "PrepareInternal", ClassNameOf(self->currentProvider.get()));
        co_return;
    }
    if (self->providers.empty()) {
        Log::InfoFormat("[{0}:{1}:{2}] No providers were found.", Advertisements, name, "PrepareInternal");
        self->StateChangedHandler(AdState::PrepareFailed);
        co_return;
    }

    const Utility::TimeTracker stopwatch;
    self->currentPlacement = placement;
    if (self->cancelTokenSource) self->cancelTokenSource->Cancel();
    const std::int32_t generation = ++self->prepareGeneration;
    self->cancelTokenSource.emplace();
    const auto token = self->cancelTokenSource->Token();
    if (self->currentProvider) {
        if (DebugProviderStateChanges())
            Log::InfoFormat(
                "[{0}:{1}:{2}] Detaching StateChanged from provider {3} hash={4} subscribers={5}", Advertisements, name,
                "PrepareInternal", ClassNameOf(self->currentProvider.get()),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(self->currentProvider.get())),
                self->currentProvider->StateChanged().Count());
        self->DetachProviderStateChangedHandler(self->currentProvider);
    }
    if (const AdState now = self->State();
        !immediate && (now == AdState::PreInitialization || now == AdState::Finished || now == AdState::Default))
        self->StateChangedHandler(AdState::Preparing);

    const std::string selectorName = ClassNameOf(self->currentSelector.get());
    const auto selection = SelectProviderWithReadiness(owner, placement, immediate, token);
    self.reset();
    Provider provider = co_await selection;
    self = owner.lock();
    if (!self) co_return;

    if (token.IsCancellationRequested() || self->prepareGeneration != generation) {
        Log::InfoFormat("[{0}:{1}:{2}] Ignoring stale prepare result from provider {3}.", Advertisements, name,
                        "PrepareInternal", ClassNameOf(provider.get()));
        co_return;
    }
    self->SetCurrentProvider(provider);
    if (provider) {
        self->AttachProviderStateChangedHandler(provider);
        if (DebugProviderStateChanges())
            Log::InfoFormat("[{0}:{1}:{2}] Attached StateChanged to provider {3} hash={4} subscribers={5}",
                            Advertisements, name, "PrepareInternal", ClassNameOf(provider.get()),
                            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(provider.get())),
                            provider->StateChanged().Count());
    }
    if (!provider) {
        Log::InfoFormat("[{0}:{1}:{2}] Selector {3} returned null after {4}.", Advertisements, name, "PrepareInternal",
                        selectorName, stopwatch.ElapsedMs());
        self->StateChangedHandler(AdState::PrepareFailed);
    } else if (!immediate) {
        if (provider->IsReady()) {
            self->StateChangedHandler(AdState::Ready);
        } else {
            Log::InfoFormat("[{0}:{1}:{2} Provider {3} failed to get ready after {4}.", Advertisements, name,
                            "PrepareInternal", ClassNameOf(provider.get()), stopwatch.ElapsedMs());
            self->StateChangedHandler(AdState::PrepareFailed);
        }
    }
}

template <class T>
::Engine::Task<typename AdUnitControllerBase<T>::Provider> AdUnitControllerBase<T>::SelectProviderWithReadiness(
    Owner owner, std::string placement, bool immediate, ::Engine::CancellationToken token) {
    std::vector<Provider> candidates;
    Selector selector;  // kept alive for the whole selection
    std::string name;
    if (const auto self = owner.lock()) {
        candidates = self->providers;
        selector = self->currentSelector;
        name = self->Name();
    } else {
        co_return nullptr;
    }
    while (!candidates.empty() && !token.IsCancellationRequested()) {
        if (!selector)
            throw ::Engine::InvalidOperationException("[" + std::string(Advertisements) + ":" + name +
                                                      "] Cannot prepare: the unit has no selector.");
        const auto selecting = selector->SelectProvider(candidates, placement, immediate, token);
        Provider chosen;
        std::string failure;
        bool failed = false;
        try {
            chosen = co_await selecting;
        } catch (const ::Engine::OperationCanceledException& cancelled) {
            failed = true;
            if (!token.IsCancellationRequested()) failure = cancelled.what();
        } catch (const std::exception& error) {
            failed = true;
            failure = error.what();
            if (failure.empty()) failure = "(no message)";
        }
        if (!failure.empty())
            Log::ErrorFormat("[{0}:{1}] SelectProvider on {2} threw an exception {3}", Advertisements, name,
                             ClassNameOf(selector.get()), failure);
        if (failed || !chosen || token.IsCancellationRequested()) co_return nullptr;

        const auto readying = EnsureProviderReady(chosen, placement, token);
        const bool ready = co_await readying;
        if (ready) co_return chosen;
        const auto at = std::find(candidates.begin(), candidates.end(), chosen);
        // A provider from outside the list cannot be taken out of it; asking again would not end.
        if (at == candidates.end()) co_return nullptr;
        candidates.erase(at);
    }
    co_return nullptr;
}

template <class T>
void AdUnitControllerBase<T>::DelayedPrepare(std::string placement, bool delay) {
    RunDelayedPrepare(Self(), std::move(placement), delay).Forget();
}

template <class T>
::Engine::Task<> AdUnitControllerBase<T>::RunDelayedPrepare(Owner owner, std::string placement, bool delay) {
    if (delay) co_await ::Engine::Tasks::NextFrame();
    auto self = owner.lock();
    if (!self) co_return;
    const AdState state = self->State();
    const bool preparing = self->prepareTask.IsValid() && !self->prepareTask.IsCompleted();
    if (self->isShowPending || self->isCurrentlyShowing || state == AdState::WillShow || state == AdState::Showing ||
        preparing)
        co_return;
    try {
        self->prepareTask = self->PrepareInternal(placement, false);
        const auto running = self->prepareTask;
        self.reset();
        co_await running;
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:DelayedPrepare] Exception {1}).", Advertisements, std::string(error.what()));
    }
}

}  // namespace Vantorin::Advertisements
