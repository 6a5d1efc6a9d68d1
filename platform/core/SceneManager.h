#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Scene;
namespace detail {
struct SceneOperationState;
}

// Builds a scene's content; runs inside an ObjectBuildScope, so Awake and OnEnable of everything it
// creates run once it returns, and Start in the next frame.
using SceneBuilder = std::function<void(Scene&)>;

enum class SceneLoadMode {
    Single,    // every loaded scene goes (the kept-across-loads objects stay); the new one is active
    Additive,  // added to the loaded scenes; the active scene stays as it is
};

// Where in the start-up a load hook runs: just before the first scene is built (before any of its
// Awake), or once it is built (after its Awake and OnEnable, before its first Start and Update).
enum class LoadHookPoint { BeforeFirstScene, AfterFirstScene };

// An asynchronous scene load or unload. It runs at the end of a frame (after deferred destruction),
// never within the call: progress reads 0 until then, 1 once done. A task or routine awaits it
// (`co_await op`, true when it did what was asked); awaiters resume in the next frame's Update phase,
// after the Starts of a loaded scene. Copies share one operation.
class SceneOperation {
public:
    SceneOperation() = default;
    explicit SceneOperation(std::shared_ptr<detail::SceneOperationState> state) : state_(std::move(state)) {}

    bool IsValid() const { return state_ != nullptr; }
    float progress() const;
    bool isDone() const;
    // Done, and the scene was loaded or unloaded (an unknown name, or unloading the only loaded
    // scene, ends done without success, with an error line).
    bool succeeded() const;
    Task<bool> Completion() const;
    Tasks::Detail::TaskAwaiter<bool> operator co_await() const { return Completion().operator co_await(); }

private:
    std::shared_ptr<detail::SceneOperationState> state_;
};

// The loaded scenes plus the objects kept by KeepAcrossSceneLoads. One scene is active: new objects
// go there. Loading during a frame takes effect at the end of that frame (after deferred destruction);
// outside a frame the synchronous LoadScene happens at once.
class SceneManager {
public:
    // A scene's build index is its place in registration order (from 0); registering a name again
    // replaces its builder and keeps its index.
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    static int sceneCountInBuild();
    // Loads a registered scene as the single scene; an unknown name is logged and changes nothing
    // (returns false).
    static bool LoadScene(std::string_view name);
    // Loads a scene built by `builder` (also what ReloadActiveScene builds again).
    static void LoadScene(std::string name, SceneBuilder builder);
    // Destroys every object of the active scene's load (all scenes but the surviving objects), then
    // builds the active scene again.
    static void ReloadActiveScene();
    static bool isLoadPending();

    // Asynchronous forms. Requests run in the order they were made.
    static SceneOperation LoadSceneAsync(std::string_view name, SceneLoadMode mode = SceneLoadMode::Single);
    static SceneOperation LoadSceneAsync(int buildIndex, SceneLoadMode mode = SceneLoadMode::Single);
    static SceneOperation LoadSceneAsync(std::string name, SceneBuilder builder, SceneLoadMode mode);
    // Destroys the scene's objects (OnDisable, OnDestroy) and removes it; when it was active, the
    // first scene left becomes active.
    static SceneOperation UnloadSceneAsync(std::string_view name);
    static SceneOperation UnloadSceneAsync(int buildIndex);
    static SceneOperation UnloadSceneAsync(const Scene& scene);

    // A new empty scene of that name, loaded at once beside the others; the active scene stays. It is
    // not a scene load: no load hooks, no SceneLoaded.
    static Scene& CreateScene(std::string name);
    // Whether the first scene load has happened (its load hooks have run) since start-up.
    static bool isFirstSceneLoaded();

    // Always exists: an empty scene stands in before the first load.
    static Scene& GetActiveScene();
    // Refused (false, with an error line) for a scene that is not loaded.
    static bool SetActiveScene(Scene& scene);
    // The first loaded scene of that name (or build index), or none.
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetSceneByBuildIndex(int buildIndex);
    // Loaded scenes, not counting the one that holds the surviving objects.
    static int sceneCount();
    static Scene& GetSceneAt(int index);
    // The scene of the surviving objects (created on first use).
    static Scene& keptAcrossLoadsScene();

    // Raised once a scene was built (its Awake and OnEnable ran), with the mode it was loaded in.
    static Event<Scene&, SceneLoadMode>& SceneLoaded();

    // Start-up hooks, run once per start (a test host's reset starts over and drops them). A hook
    // added after its point has passed never runs.
    using LoadHookId = std::uint64_t;
    static LoadHookId AddLoadHook(LoadHookPoint point, std::function<void()> hook);
    static void RemoveLoadHook(LoadHookId id);
};

// While one is alive, Awake and OnEnable of newly created or activated components wait; when the
// outermost one ends they run in execution order, then in creation order. Loaders and template
// instantiation use it so that components see their whole object (and their fields set) in Awake.
class ObjectBuildScope {
public:
    ObjectBuildScope();
    ~ObjectBuildScope();
    ObjectBuildScope(const ObjectBuildScope&) = delete;
    ObjectBuildScope& operator=(const ObjectBuildScope&) = delete;
};

}  // namespace Engine
