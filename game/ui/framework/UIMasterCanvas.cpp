/*
 * Routes show and hide requests by identifier to the views below this canvas and to popups that it
 * creates from templates on first request. Start indexes the views and then sets ready_; until
 * that happens, popup requests are logged and give nothing. Created popups are cached in
 * _uiPopups, while pendingSpawns_ lets asynchronous requests for one identifier share a spawn that
 * is still running. AddPopupToDestroy takes a popup out of the cache, and LateUpdate starts its
 * delayed destruction.
 */
#include "game/ui/framework/UIMasterCanvas.h"

#include "platform/core/Debug.h"
#include "platform/core/Waits.h"

namespace VorlGames::VorlUI::Runtime::Scripts::Components {
namespace {

void NotFoundPopup(const UIMasterCanvas::Identifier& identifier, const Engine::Object* context) {
    Engine::Debug::LogError("Not found popup with Id " + Misc::ToString(identifier), context);
}

}  // namespace

UIMasterCanvas::UIMasterCanvas() = default;

void UIMasterCanvas::Start() {
    Instances.emplace_back(this);
    _toDestroyPopupsBuffer.clear();
    std::vector<UIView*> views = GetComponentsInChildren<UIView>(true);
    // Groups in the order their first view was met.
    std::vector<std::pair<Identifier, std::size_t>> groups;
    for (UIView* view : views) {
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == view->Identifier(); });
        if (it == groups.end())
            groups.emplace_back(view->Identifier(), 1);
        else
            ++it->second;
    }
    for (const auto& [identifier, count] : groups)
        if (count > 1) {
            Engine::Debug::LogError(
                "Found " + std::to_string(count) + " UIPanel duplicates with id " + Misc::ToString(identifier) + ".",
                this);
            // Only the first duplicated identifier is reported. Leaving here registers none of the
            // views and keeps ready_ false, so later popup requests fail too.
            return;
        }
    for (UIView* view : views) {
        if (!view->Identifier()) {
            Engine::Debug::LogError(
                "UIView '" + view->sceneObject().name() + "' has no identifier; no request can reach it", view);
            continue;
        }
        _uiViews.emplace(view->Identifier(), Engine::Ref<UIView>(view));
        view->SetMasterCanvas(this);
    }
    _uiPopups.clear();
    // Set last, so it is true only after the duplicate check has passed and the views are
    // registered.
    ready_ = true;
}

// True means that the identifier is registered, not that the view still exists: for a destroyed
// view it returns true with a null pointer, so callers must test both.
bool UIMasterCanvas::TryFindView(const Identifier& identifier, UIView*& view) {
    view = nullptr;
    auto it = _uiViews.find(identifier);
    if (it == _uiViews.end()) return false;
    view = it->second.get();
    return true;
}

UIView* UIMasterCanvas::ShowView(const Identifier& identifier, bool instant) {
    return ShowOrHideView(identifier, true, instant);
}

UIView* UIMasterCanvas::HideView(const Identifier& identifier, bool instant) {
    return ShowOrHideView(identifier, false, instant);
}

UIView* UIMasterCanvas::ShowOrHideView(const Identifier& identifier, bool show, bool instant) {
    UIView* view = nullptr;
    if (!TryFindView(identifier, view)) {
        Engine::Debug::LogError("Not found view with Id " + Misc::ToString(identifier), this);
        return nullptr;
    }
    // A registered view that has been destroyed is skipped without a log, and the caller gets
    // null.
    if (view) show ? view->Show(instant) : view->Hide(instant);
    return view;
}

UIView* UIMasterCanvas::FindTyped(const Identifier& identifier) {
    UIView* view = nullptr;
    if (!TryFindView(identifier, view)) {
        // The type is named as the literal "T", as it always was.
        Engine::Debug::LogError("Not found view with Id " + Misc::ToString(identifier) + " and type T", this);
        return nullptr;
    }
    return view;
}

// Gives null for a missing template, a failed instantiation or a template without a UIPopup on its
// root object. The new object is parented to this canvas.
UIPopup* UIMasterCanvas::Instantiate(const std::shared_ptr<Common::TemplateAsset>& prefab) {
    if (!prefab) return nullptr;
    Engine::SceneObject* go = prefab->Instantiate(&transform());
    if (!go) return nullptr;
    auto* popup = go->GetComponent<UIPopup>();
    // Not a popup: nothing keeps it, so it goes rather than lingering under the canvas.
    if (!popup) Engine::Object::Destroy(go);
    return popup;
}

UIPopup* UIMasterCanvas::SpawnPopup(const std::shared_ptr<Misc::UIPopupIdentifier>& identifier) {
    return identifier ? Instantiate(identifier->GetPrefab()) : nullptr;
}

UIPopup* UIMasterCanvas::GetPopup(const Identifier& identifier) {
    if (!ready_) {
        NotFoundPopup(identifier, this);
        return nullptr;
    }
    if (auto it = _uiPopups.find(identifier); it != _uiPopups.end()) return it->second.get();
    // An identifier of another kind, such as a view's, becomes null in the cast and ends up in the
    // not-found branch below.
    UIPopup* popup = SpawnPopup(std::dynamic_pointer_cast<Misc::UIPopupIdentifier>(identifier));
    if (!popup) {
        NotFoundPopup(identifier, this);
        return nullptr;
    }
    _uiPopups.emplace(identifier, Engine::Ref<UIPopup>(popup));
    return popup;
}

UIPopup* UIMasterCanvas::ShowPopup(const Identifier& identifier, bool instant) {
    UIPopup* popup = GetPopup(identifier);
    if (!popup) return nullptr;
    // Set before Show, so the popup already knows its canvas when showing begins.
    popup->SetMasterCanvas(this);
    popup->Show(instant);
    return popup;
}

UIPopup* UIMasterCanvas::HidePopup(const Identifier& identifier, bool instant) {
    // GetPopup creates a popup that is not cached yet, so a hide request can also spawn one.
    UIPopup* popup = GetPopup(identifier);
    if (!popup) return nullptr;
    popup->SetMasterCanvas(this);
    popup->Hide(instant);
    return popup;
}

// The identifier is taken by value because the coroutine's frame must keep it alive across the
// wait.
Engine::Task<Engine::Ref<UIPopup>> UIMasterCanvas::SpawnPopupAsync(
    std::shared_ptr<Misc::UIPopupIdentifier> identifier) {
    if (!identifier) co_return Engine::Ref<UIPopup>();
    std::shared_ptr<Common::TemplateAsset> prefab = co_await identifier->GetPrefabAsync();
    co_return Engine::Ref<UIPopup>(Instantiate(prefab));
}

Engine::Task<Engine::Ref<UIPopup>> UIMasterCanvas::SpawnIntoCache(Identifier identifier) {
    Engine::Ref<UIPopup> popup;
    try {
        popup = co_await SpawnPopupAsync(std::dynamic_pointer_cast<Misc::UIPopupIdentifier>(identifier));
    } catch (...) {
        // A failed spawn is not shared with later requests: they try again.
        pendingSpawns_.erase(identifier.get());
        throw;
    }
    // Removed before the result is tested, so an empty result is not shared with later requests
    // either.
    pendingSpawns_.erase(identifier.get());
    if (!popup) {
        NotFoundPopup(identifier, this);
        co_return popup;
    }
    _uiPopups.insert_or_assign(identifier, popup);
    co_return popup;
}

// Looks in the cache first, then among the running spawns, and only then starts a new one. If two
// callers ask for the same identifier while its template loads, the first starts the spawn and
// records it, the second waits on that same task, and both receive the same popup.
Engine::Task<Engine::Ref<UIPopup>> UIMasterCanvas::GetPopupAsync(Identifier identifier) {
    if (!ready_) {
        NotFoundPopup(identifier, this);
        co_return Engine::Ref<UIPopup>();
    }
    if (auto it = _uiPopups.find(identifier); it != _uiPopups.end()) co_return it->second;
    if (auto it = pendingSpawns_.find(identifier.get()); it != pendingSpawns_.end()) {
        // Copied out of the map because SpawnIntoCache erases the entry when it finishes, which
        // would leave the iterator dangling during the wait.
        Engine::Task<Engine::Ref<UIPopup>> shared = it->second;
        co_return co_await shared;
    }
    Engine::Task<Engine::Ref<UIPopup>> spawn = SpawnIntoCache(identifier);
    // Recorded only while still running. A spawn that completed at once has already done its
    // erase, so an entry added now would stay behind and keep answering later requests.
    if (!spawn.IsCompleted()) pendingSpawns_.insert_or_assign(identifier.get(), spawn);
    co_return co_await spawn;
}

Engine::Task<Engine::Ref<UIPopup>> UIMasterCanvas::ShowPopupAsync(Identifier identifier, bool instant) {
    // An empty result has already been logged by the time it arrives here, so it is passed on
    // quietly.
    Engine::Ref<UIPopup> popup = co_await GetPopupAsync(std::move(identifier));
    if (popup) {
        popup->SetMasterCanvas(this);
        popup->Show(instant);
    }
    co_return popup;
}

void UIMasterCanvas::AddPopupToDestroy(UIPopup* popup) {
    if (!popup) return;
    // The pointer is compared as well as the identifier, so a newer popup cached under the same
    // identifier stays. Once the entry is gone, the next request creates a fresh popup instead of
    // returning the one about to be destroyed.
    if (auto it = _uiPopups.find(popup->Identifier()); it != _uiPopups.end() && it->second.get() == popup)
        _uiPopups.erase(it);
    _toDestroyPopupsBuffer.emplace_back(popup);
}

void UIMasterCanvas::LateUpdate() {
    if (_toDestroyPopupsBuffer.empty()) return;
    // The buffer is emptied before any routine starts, so popups added from then on wait for the
    // next LateUpdate and do not disturb this loop.
    auto buffered = std::move(_toDestroyPopupsBuffer);
    _toDestroyPopupsBuffer.clear();
    for (auto& popup : buffered)
        if (popup) StartRoutine(DestroyAfterDelay(popup));
}

Engine::Routine UIMasterCanvas::DestroyAfterDelay(Engine::Ref<UIPopup> popup) {
    co_await Engine::Tasks::WaitScaledSeconds(popup->DestroyDelay());
    // The popup may have been destroyed by something else during the delay, so the reference is
    // tested again before use.
    if (!popup) co_return;
    Engine::Object::Destroy(&popup->sceneObject());
    popup->ReleaseIdentifierAsset();
}

}  // namespace VorlGames::VorlUI::Runtime::Scripts::Components
