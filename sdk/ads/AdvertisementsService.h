#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdEvents.h"
#include "sdk/ads/AdTypeNames.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/foundation/logging/Log.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements {

// The SDK's ads service: keeps one controller per ad unit, found by the unit's result interface, makes
// the selectors the controllers choose with, and carries the impression and fullscreen hooks. Core
// owns it; main thread only.
class AdvertisementsService : public virtual IAdvertisementsService,
                              public std::enable_shared_from_this<AdvertisementsService> {
public:
    using Type = const ::Engine::TypeInfo*;

    // The placement used when a caller names none.
    static constexpr const char* DefaultPlacement = "default";

    bool IsInitialized() const override { return isInitialized_; }
    // Once: reads the configuration (filling the unit defaults when it lists no unit), builds and
    // initialises one controller per ad unit, and stops them when the application quits.
    void Initialize() override;
    // Stops every controller; they stay registered.
    void Deinitialize() override;

    std::shared_ptr<IAdUnitControllerBase> GetAdUnitControllerByType(std::type_index resultType) override;
    ::Engine::Event<const IAdImpressionInfo&>& AdImpression() override { return adImpression_; }
    ::Engine::Event<bool>& FullscreenAdShown() override { return fullscreenAdShown_; }

    // A new selector for the unit of result interface T, of the class its configuration names. Throws
    // std::runtime_error when none can be made: the unit cannot work without one.
    template <class T>
    std::shared_ptr<ISelector<T>> GetSelector();

    // Hands one shared event object of type E to every controller that handles E (the list is fixed at
    // the first delivery of E), then tells the fullscreen hook of the two fullscreen events. A handler's
    // exception reaches the caller; a hook subscriber's is logged.
    template <class E>
    void RaiseEvent();

    // "AdUnitController<IBannerAdResult>" for a closed generic type; the plain name otherwise.
    static std::string GetTypeLabel(Type type);

    // The ad units of the build in registry order: every result interface that a controller class
    // (a class deriving AdUnitController<T> over it) serves.
    static std::vector<Type> GetAdResultTypes();

private:
    std::shared_ptr<Configuration::AdvertisementsConfigNode> Node() const;

    // In the order of GetAdResultTypes; absent until Initialize.
    std::optional<std::vector<std::pair<std::type_index, std::shared_ptr<IAdUnitControllerBase>>>> controllerDict;
    std::shared_ptr<Configuration::AdvertisementsConfigNode> configNode;
    // Per event type, once it was first raised.
    std::map<std::type_index, std::function<void()>> adEventDelegates;
    bool isInitialized_ = false;
    ::Engine::Event<const IAdImpressionInfo&> adImpression_;
    ::Engine::Event<bool> fullscreenAdShown_;
};

template <class E>
void AdvertisementsService::RaiseEvent() {
    const std::type_index key(typeid(E));
    auto entry = adEventDelegates.find(key);
    if (entry == adEventDelegates.end()) {
        const auto adEvent = std::make_shared<E>();
        std::vector<std::function<void()>> handlers;
        if (controllerDict)
            for (const auto& [resultType, controller] : *controllerDict)
                if (const auto handler = std::dynamic_pointer_cast<Events::IAdEventHandler<E>>(controller))
                    handlers.push_back([weakHandler = std::weak_ptr<Events::IAdEventHandler<E>>(handler), adEvent] {
                        if (const auto live = weakHandler.lock()) live->OnAdEvent(*adEvent);
                    });
        entry = adEventDelegates
                    .emplace(key,
                             [handlers = std::move(handlers)] {
                                 for (const auto& handler : handlers) handler();
                             })
                    .first;
    }
    entry->second();
    bool shown = false;
    if constexpr (std::is_same_v<E, Events::FullscreenAdShownEvent>)
        shown = true;
    else if constexpr (!std::is_same_v<E, Events::FullscreenAdHiddenEvent>)
        return;
    try {
        fullscreenAdShown_.Raise(shown);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[{0}:{1}] Exception while invoking event {2}.", "AdvertisementsService", "FullscreenAdShown",
                         std::string(error.what()));
    }
}

template <class T>
std::shared_ptr<ISelector<T>> AdvertisementsService::GetSelector() {
    const auto node = Node();
    const Type selectorType = node ? node->GetSelectorTypeForAdUnit<T>() : nullptr;
    if (!selectorType) {
        Log::ErrorFormat("[Advertisements:{0}] NO SELECTOR TYPE FOUND for {1}.", "GetSelector", ResultTypeName<T>());
    } else if (const Type closed = CloseGenericType(selectorType, TypeOf<T>())) {
        if (auto selector = closed->template CreateInstance<ISelector<T>>()) return selector;
    }
    throw std::runtime_error(::Engine::Format(
        "[{0}:{1}] Failed creating selector instance of '{2}'. Please ensure selector type is set to {3}",
        "AdvertisementsService", "GetSelector", selectorType ? selectorType->FullName() : std::string(),
        Configuration::PatternSelectorTypeName));
}

}  // namespace Vantorin::Advertisements
