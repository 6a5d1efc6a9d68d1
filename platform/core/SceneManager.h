#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Scene;

// Builds a scene's content; runs inside an ObjectBuildScope, so Awake and OnEnable of everything it
// creates run once it returns, and Start in the next frame.
using SceneBuilder = std::function<void(Scene&)>;

// One scene at a time plus the objects kept by KeepAcrossSceneLoads. Loading during a frame takes effect at
// the end of that frame (after deferred destruction); outside a frame it happens at once.
class SceneManager {
public:
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    // Loads a registered scene; an unknown name is logged and changes nothing (returns false).
    static bool LoadScene(std::string_view name);
    // Loads a scene built by `builder` (also what ReloadActiveScene builds again).
    static void LoadScene(std::string name, SceneBuilder builder);
    // Destroys every object that does not survive loads, then builds the active scene again.
    static void ReloadActiveScene();
    static bool isLoadPending();

    // Always exists: an empty scene stands in before the first load.
    static Scene& GetActiveScene();
    // Loaded scenes, not counting the one that holds the surviving objects.
    static int sceneCount();
    static Scene& GetSceneAt(int index);
    // The scene of the surviving objects (created on first use).
    static Scene& keptAcrossLoadsScene();
};

// While one is alive, Awake and OnEnable of newly created or activated components wait; when the
// outermost one ends they run object by object in creation order. Loaders and template instantiation
// use it so that components see their whole object (and their fields set) in Awake.
class ObjectBuildScope {
public:
    ObjectBuildScope();
    ~ObjectBuildScope();
    ObjectBuildScope(const ObjectBuildScope&) = delete;
    ObjectBuildScope& operator=(const ObjectBuildScope&) = delete;
};

}  // namespace Engine
