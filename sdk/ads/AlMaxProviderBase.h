#pragma once

#include "platform/runtime/Format.h"
#include "platform/services/MaxSdk.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/ads/AlmaxInitializer.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/ads/StateEventBase.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements::AppLovinMAX {

// The four MAX ad unit ids of one ad kind, shared by every provider of that kind.
struct AlMaxAdUnitIds {
    std::string videoId;
    std::string interstitialId;
    std::string bannerId;
    std::string appOpenId;
};

// Text forms of the plugin's records, for logs.
std::string ExpandAdInfo(const ::Engine::Services::MaxAdInfo* adInfo);
std::string ExpandErrorInfo(const ::Engine::Services::MaxErrorInfo* errorInfo);
// The segment override of the node's ids for the media source MAX started with; ids unchanged when
// segmentation is off, no media source is known or no segment matches.
void ChangeConfigurationForSegment(AlMaxAdUnitIds& ids, const AlmaxConfigNode& node,
                                   const std::optional<std::string>& mediaSource);

// The base of the providers that serve an ad unit of kind T through MAX: the ids, the one-time start
// of MAX, the prepare and show steps and the hand-over of paid impressions. Subclasses make the
// plugin calls and turn its callbacks into states.
//
// Plugin callbacks may come from any thread: the subscriptions made through Subscribe hand each one
// to the main thread (ThreadUtility::ExecuteOnMainThread) and drop it there once the provider is gone,
// so provider state is touched on the main thread only. Main thread otherwise.
template <class T>
class AlMaxProviderBase : public StateEventBase, public virtual IAdUnitProvider<T>, public IMediationProvider {
public:
    static constexpr const char* MediationName = "AlMAX";

    ~AlMaxProviderBase() override { UnsubscribeAll(); }

    std::shared_ptr<T> CurrentResult() override {
        if (!currentResult) currentResult = CreateResult(currentPlacement);
        return currentResult;
    }

    void Initialize() override {
        const auto node = CurrentAlmaxConfig();
        Ids() = {node->videoId, node->interstitialId, node->bannerId, node->appOpenAdId};
        if (!node->startMediationOnInitialization) return;
        std::weak_ptr<AlMaxProviderBase*> weak = life_;
        AlmaxInitializer::EnsureInitialization([weak] {
            if (const auto self = weak.lock()) (*self)->CompleteInitialization();
        });
    }

    void Deinitialize() override { UnbindEvents(); }

    void Prepare(const std::string& placement) override {
        Log::Info(::Engine::Format("[{0}]: prepare starting (state {1})", className_, ToString(State())));
        if (!placement.empty()) currentPlacement = placement;
        if (this->IsReady()) {
            Log::Info(
                ::Engine::Format("{0}: Prepare not starting (already in state {1})", preamble(), ToString(State())));
            return;
        }
        SetState(AdState::Preparing);
        Log::Info(preamble() + ": prepare starting");
        if (alMaxInitializationComplete) {
            PrepareInternal();
            return;
        }
        std::weak_ptr<AlMaxProviderBase*> weak = life_;
        AlmaxInitializer::EnsureInitialization([weak] {
            const auto self = weak.lock();
            if (!self) return;
            (*self)->CompleteInitialization();
            (*self)->PrepareInternal();
        });
    }

    void Show(const std::string& placement) override { ShowWith(placement, std::nullopt); }
    void Show(const std::string& placement, const std::string& customData) override { ShowWith(placement, customData); }

    double ExpectedRevenue() const override { return expectedRevenue_; }

protected:
    explicit AlMaxProviderBase(std::string className) : className_(std::move(className)) {}

    virtual std::shared_ptr<T> CreateResult(const std::string& placement) = 0;
    virtual void PrepareInternal() = 0;
    virtual void ShowInternal() = 0;
    virtual std::string preamble() const { return "[AlMaxProviderBase]"; }
    virtual void BindEvents() = 0;
    virtual void UnbindEvents() = 0;

    static AlMaxAdUnitIds& Ids() {
        static AlMaxAdUnitIds ids;
        return ids;
    }

    void SetExpectedRevenue(double revenue) { expectedRevenue_ = revenue; }

    void OnImpressionSuccessEvent(const std::string&, const ::Engine::Services::MaxAdInfo& adInfo) {
        const auto service = Core::GetService<IAdvertisementsService>();
        if (!service || service->AdImpression().Empty()) return;
        const AdImpressionInfo impression(MediationName, adInfo.Placement, adInfo.Revenue, adInfo.NetworkName,
                                          adInfo.AdFormat, adInfo.AdUnitIdentifier);
        service->AdImpression().Raise(impression);
    }

    // Subscribes a member handler of the subclass to a plugin callback, handed to the main thread.
    template <class Self, class... Args>
    void Subscribe(::Engine::Event<const Args&...>& event, void (Self::*handler)(const Args&...)) {
        std::weak_ptr<AlMaxProviderBase*> weak = life_;
        const auto token = event.Add([weak, handler](const Args&... args) {
            auto copies = std::make_tuple(std::decay_t<Args>(args)...);
            Utility::ThreadUtility::ExecuteOnMainThread([weak, handler, copies = std::move(copies)] {
                const auto self = weak.lock();
                if (!self) return;
                std::apply([self, handler](const auto&... values) { (static_cast<Self*>(*self)->*handler)(values...); },
                           copies);
            });
        });
        unsubscribes_.push_back([&event, token] { event.Remove(token); });
    }
    void UnsubscribeAll() {
        for (auto& unsubscribe : std::exchange(unsubscribes_, {})) unsubscribe();
    }

    std::string currentPlacement;
    std::optional<std::string> currentCustomData;
    bool alMaxInitializationComplete = false;
    std::shared_ptr<T> currentResult;

private:
    void CompleteInitialization() {
        if (alMaxInitializationComplete) return;
        ChangeConfigurationForSegment(Ids(), *CurrentAlmaxConfig(), AlmaxInitializer::MediaSource());
        BindEvents();
        alMaxInitializationComplete = true;
    }

    void ShowWith(const std::string& placement, std::optional<std::string> customData) {
        Log::Info(::Engine::Format("{0}: {1} show starting (state {2})", preamble(), "Show", ToString(State())));
        if (!placement.empty()) currentPlacement = placement;
        currentCustomData = std::move(customData);
        if (State() != AdState::Ready) Prepare(currentPlacement);
        currentResult = CreateResult(currentPlacement);
        SetState(AdState::WillShow);
        ShowInternal();
    }

    std::string className_;
    double expectedRevenue_ = 0;
    // Handlers hold this weakly: once the provider is gone, a late callback finds nothing.
    std::shared_ptr<AlMaxProviderBase*> life_ = std::make_shared<AlMaxProviderBase*>(this);
    std::vector<std::function<void()>> unsubscribes_;
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
