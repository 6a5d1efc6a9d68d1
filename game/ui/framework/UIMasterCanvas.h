#pragma once

#include "game/ui/framework/ExecutionOrder.h"
#include "game/ui/framework/UIPopup.h"
#include "game/ui/framework/UIPopupIdentifier.h"
#include "game/ui/framework/UIView.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Task.h"

#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace VorlGames::VorlUI::Runtime::Scripts::Components {

// Shows and hides the views below it and the popups it makes from templates, by identifier, and
// hands the panel back so that the caller can fill it. Starts before every panel. Main thread only.
class UIMasterCanvas : public Engine::SceneBehaviour {
public:
    using Identifier = std::shared_ptr<Misc::UIPanelIdentifier>;

    // Every master canvas that started; nothing removes entries.
    static inline std::vector<Engine::Ref<UIMasterCanvas>> Instances;

    UIMasterCanvas();

    UIView* ShowView(const Identifier& identifier, bool instant = false);
    UIView* HideView(const Identifier& identifier, bool instant = false);
    template <class T>
    T* ShowView(const Identifier& identifier, bool instant = false) {
        UIView* view = FindTyped(identifier);
        if (view) view->Show(instant);
        return As<T>(view);
    }
    template <class T>
    T* HideView(const Identifier& identifier, bool instant = false) {
        UIView* view = FindTyped(identifier);
        if (view) view->Hide(instant);
        return As<T>(view);
    }
    // None, without a log line, when the identifier is not in the map.
    template <class T>
    T* FindView(const Identifier& identifier) {
        UIView* view = nullptr;
        return TryFindView(identifier, view) ? As<T>(view) : nullptr;
    }
    bool TryFindView(const Identifier& identifier, UIView*& view);

    // The cached popup, else a new one made and cached.
    UIPopup* GetPopup(const Identifier& identifier);
    template <class T>
    T* GetPopup(const Identifier& identifier) {
        return As<T>(GetPopup(identifier));
    }
    UIPopup* ShowPopup(const Identifier& identifier, bool instant = false);
    template <class T>
    T* ShowPopup(const Identifier& identifier, bool instant = false) {
        return As<T>(ShowPopup(identifier, instant));
    }
    // Spawns a popup that was never requested, then hides it.
    UIPopup* HidePopup(const Identifier& identifier, bool instant = false);
    template <class T>
    T* HidePopup(const Identifier& identifier, bool instant = false) {
        return As<T>(HidePopup(identifier, instant));
    }
    // A new instance under the canvas, not cached.
    UIPopup* SpawnPopup(const std::shared_ptr<Misc::UIPopupIdentifier>& identifier);

    // Overlapping requests for one popup that is not cached yet share one spawn.
    Engine::Task<Engine::Ref<UIPopup>> GetPopupAsync(Identifier identifier);
    template <class T>
    Engine::Task<Engine::Ref<T>> GetPopupAsync(Identifier identifier) {
        Engine::Ref<UIPopup> popup = co_await GetPopupAsync(std::move(identifier));
        co_return Engine::Ref<T>(As<T>(popup.get()));
    }
    Engine::Task<Engine::Ref<UIPopup>> ShowPopupAsync(Identifier identifier, bool instant = false);
    template <class T>
    Engine::Task<Engine::Ref<T>> ShowPopupAsync(Identifier identifier, bool instant = false) {
        Engine::Ref<UIPopup> popup = co_await ShowPopupAsync(std::move(identifier), instant);
        co_return Engine::Ref<T>(As<T>(popup.get()));
    }
    Engine::Task<Engine::Ref<UIPopup>> SpawnPopupAsync(std::shared_ptr<Misc::UIPopupIdentifier> identifier);

    // A Destroy popup at the end of its hide: out of the cache now, destroyed after its delay.
    void AddPopupToDestroy(UIPopup* popup);

    int executionOrder() const override { return Misc::ExecutionOrder::MANAGER; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    struct IdentifierHash {
        std::size_t operator()(const Identifier& id) const { return std::hash<const void*>()(id.get()); }
    };

    template <class T>
    static T* As(UIPanel* panel) {
        if (!panel) return nullptr;
        T* typed = dynamic_cast<T*>(panel);
        if (!typed) throw std::bad_cast();
        return typed;
    }
    UIView* FindTyped(const Identifier& identifier);
    UIView* ShowOrHideView(const Identifier& identifier, bool show, bool instant);
    UIPopup* Instantiate(const std::shared_ptr<Common::TemplateAsset>& prefab);
    Engine::Task<Engine::Ref<UIPopup>> SpawnIntoCache(Identifier identifier);
    Engine::Routine DestroyAfterDelay(Engine::Ref<UIPopup> popup);

    bool ready_ = false;  // the start built the maps
    std::unordered_map<Identifier, Engine::Ref<UIView>, IdentifierHash> _uiViews;
    std::unordered_map<Identifier, Engine::Ref<UIPopup>, IdentifierHash> _uiPopups;
    std::vector<Engine::Ref<UIPopup>> _toDestroyPopupsBuffer;
    std::unordered_map<const void*, Engine::Task<Engine::Ref<UIPopup>>> pendingSpawns_;
};

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
