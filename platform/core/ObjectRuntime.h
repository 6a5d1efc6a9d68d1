#pragma once

// Engine-internal: the state behind objects, scenes and the frame loop. Not for game code.

#include "platform/core/Application.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TaskCompletionSource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::detail {

struct SceneOperationState {
    float progress = 0.0f;
    bool done = false;
    bool succeeded = false;
    TaskCompletionSource<bool> completion;
    void Finish(bool ok) {
        progress = 1.0f;
        done = true;
        succeeded = ok;
        completion.TrySetResult(ok);
    }
};

class Runtime {
public:
    static Runtime& Get();

    // ---- objects ----
    int NextInstanceId() { return nextInstanceId_++; }
    Scene& SceneForNewObjects();
    SceneObject& CreateObject(std::string_view name, Scene& scene,
                              SceneObject::TransformFactory makeTransform = nullptr);
    void Attach(SceneObject& go, std::unique_ptr<Component> component);
    void Sync(Behaviour& b);
    void SyncObject(SceneObject& go);
    // Recomputes activeInHierarchy below `go` after its activity or parent changed, with callbacks.
    void RefreshActive(SceneObject& go);
    void ScheduleDestroy(Object& target, float delaySeconds);
    void DestroyNow(Object& target);
    void KeepAcrossSceneLoads(SceneObject& go);
    // Moves a root's whole hierarchy to another scene's owner list.
    void MoveHierarchy(SceneObject& root, Scene& to);
    void RemoveRoot(Transform& t);
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    template <class F>
    void ForEachObject(bool includeDontDestroy, F&& f);
    // Every root transform of the loaded scenes, then of the objects kept across loads.
    template <class F>
    void ForEachRoot(F&& f);
    // Moves on whenever what a walk of the active objects could find changes: a parent, a sibling
    // order, an activity, a component added or removed, an object or scene going, a scene coming.
    // A search that saw this value may answer again without walking, and no pointer it kept is stale.
    std::uint64_t HierarchyVersion() const { return hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }

    // ---- scenes ----
    Scene& ActiveScene();
    Scene& DontDestroyScene();
    Scene& CreateScene(std::string name);
    bool FirstSceneLoaded() const { return firstSceneLoaded_; }
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene& SceneAt(int i) { return *scenes_.at(static_cast<std::size_t>(i)); }
    Scene* FindScene(std::string_view name) const;
    bool SetActive(Scene& scene);
    void RegisterScene(std::string name, SceneBuilder builder);
    const SceneBuilder* FindBuilder(std::string_view name) const;
    // The registered name of a build index; empty when out of range.
    std::string BuildName(int buildIndex) const;
    int BuildCount() const { return static_cast<int>(buildOrder_.size()); }
    void RequestLoad(std::string name, SceneBuilder builder);
    SceneOperation RequestLoadAsync(std::string name, SceneBuilder builder, SceneLoadMode mode);
    SceneOperation RequestUnload(const Scene* scene, std::string_view label);
    void ReloadActive();
    bool LoadPending() const;
    Event<Scene&, SceneLoadMode> sceneLoaded;
    SceneManager::LoadHookId AddLoadHook(LoadHookPoint point, std::function<void()> hook);
    void RemoveLoadHook(SceneManager::LoadHookId id);

    // ---- frame ----
    void Step(double realDeltaSeconds);
    bool InFrame() const { return inFrame_; }
    void Quit();
    void RaiseFocus(bool focused);
    void RaisePause(bool paused);
    void Shutdown();
    void Reset(std::string standInSceneName = "Untitled");

    // ---- application state ----
    float maximumDeltaTime = 1.0f / 3.0f;
    bool quitRequested = false;
    bool quitting = false;
    bool focused = true;
    bool paused = false;
    std::string persistentDataPath, dataPath, temporaryCachePath, streamingAssetsPath;
    bool batchMode = false;
    DevicePlatform platform = DevicePlatform::Desktop;
    std::string identifier = "com.vorlgames.tollmere";
    std::string version = "1.0.0";
    std::string productName = "Tollmere";
    std::uint64_t nextHandlerId = 1;
    std::vector<std::pair<Application::HandlerId, std::function<void()>>> quitHandlers;

private:
    Runtime();

    enum List { kFixed = 0, kUpdate = 1, kLate = 2, kGui = 3, kListCount = 4 };
    struct BehaviourList {
        std::vector<Behaviour*> items;
        std::size_t holes = 0;
    };
    struct Delayed {
        Ref<Object> target;
        double due;
    };

    static const std::uint8_t kBits[kListCount];  // callback bit of each list
    static void EndIterating(SceneObject& go);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);
    void Link(Behaviour& b);
    void Unlink(Behaviour& b);
    void AddPendingStart(Behaviour& b);
    void RemovePendingStart(Behaviour& b);
    static int OrderOf(Behaviour& b);
    static void Compact(BehaviourList& l, List list);
    void RunList(List list);
    void RunPendingStarts();
    void RunDeferredDestruction(bool includeDelayed);
    void DestroyObjectNow(SceneObject& go);
    void DestroyComponentNow(Component& c);
    void FreeObject(SceneObject& go, std::uint64_t batch);
    struct SceneRequest {
        bool unload = false;
        SceneLoadMode mode = SceneLoadMode::Single;
        std::string name;
        SceneBuilder builder;
        int sceneHandle = 0;                      // the scene to unload
        std::shared_ptr<SceneOperationState> op;  // none for the synchronous API
    };
    struct LoadHook {
        SceneManager::LoadHookId id;
        LoadHookPoint point;
        std::function<void()> fn;
    };
    void LoadNow(std::string name, SceneBuilder builder, SceneLoadMode mode = SceneLoadMode::Single);
    void UnloadNow(const SceneRequest& request);
    void RunSceneRequests();
    void RunLoadHooks(LoadHookPoint point);
    void DestroyScene(Scene& scene);
    std::vector<Ref<Behaviour>> ActiveBehaviours();
    void RaiseQuit();

    int nextInstanceId_ = 1;
    std::uint64_t hierarchyVersion_ = 1;
    int nextSceneHandle_ = 1;
    std::uint64_t nextBatch_ = 1;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    std::unique_ptr<Scene> keptAcrossLoads_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::vector<std::string> buildOrder_;
    std::string standInName_ = "Untitled";
    std::vector<SceneRequest> sceneRequests_;
    std::vector<LoadHook> loadHooks_;
    SceneManager::LoadHookId nextHookId_ = 1;
    bool firstSceneLoaded_ = false;

    // One list per execution order, lowest first.
    std::map<int, BehaviourList> lists_[kListCount];
    std::vector<Behaviour*> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<Delayed> delayedDestroy_;
    int buildDepth_ = 0;
    std::vector<Ref<SceneObject>> buildObjects_;

    bool inFrame_ = false;
    double fixedAccumulator_ = 0.0;
};

template <class F>
void Runtime::ForEachObject(bool includeDontDestroy, F&& f) {
    // Pre-order over every hierarchy; f must not change hierarchies.
    auto visit = [&](auto& self, Transform& t) -> void {
        f(t.sceneObject());
        for (Transform* c : t.children()) self(self, *c);
    };
    for (auto& scene : scenes_)
        for (Transform* root : scene->roots_) visit(visit, *root);
    if (includeDontDestroy && keptAcrossLoads_)
        for (Transform* root : keptAcrossLoads_->roots_) visit(visit, *root);
}

template <class F>
void Runtime::ForEachRoot(F&& f) {
    for (auto& scene : scenes_)
        for (Transform* root : scene->roots_) f(*root);
    if (keptAcrossLoads_)
        for (Transform* root : keptAcrossLoads_->roots_) f(*root);
}

}  // namespace Engine::detail
