/*
 * Gives static access to the one runtime, which holds the scenes, the registered builders and the
 * pending requests. Loads by name or build index are first resolved here to a builder; one that
 * cannot be resolved is logged and, in the asynchronous forms, answered with an operation that has
 * already failed. The rest is handed to the runtime, which carries it out and finishes the state
 * shared by all copies of the operation. Unloads hand over the scene found, or null, together with
 * a label for the message.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Debug.h"
#include "platform/core/ObjectRuntime.h"

namespace Engine {

// An operation made without a state reads as progress 0, neither done nor succeeded.
float SceneOperation::progress() const { return state_ ? state_->progress : 0.0f; }
bool SceneOperation::isDone() const { return state_ && state_->done; }
bool SceneOperation::succeeded() const { return state_ && state_->succeeded; }
// Without a state this gives a finished task with the result false, so awaiting an empty operation
// does not hang.
Task<bool> SceneOperation::Completion() const { return state_ ? state_->completion.Task() : Tasks::FromResult(false); }

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    detail::Runtime::Get().RegisterScene(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) { return detail::Runtime::Get().FindBuilder(name) != nullptr; }
int SceneManager::sceneCountInBuild() { return detail::Runtime::Get().BuildCount(); }

bool SceneManager::LoadScene(std::string_view name) {
    auto& rt = detail::Runtime::Get();
    const SceneBuilder* builder = rt.FindBuilder(name);
    if (!builder) {
        Debug::LogError("Scene '" + std::string(name) + "' is not registered");
        return false;
    }
    rt.RequestLoad(std::string(name), *builder);
    return true;
}

void SceneManager::LoadScene(std::string name, SceneBuilder builder) {
    detail::Runtime::Get().RequestLoad(std::move(name), std::move(builder));
}

SceneOperation SceneManager::LoadSceneAsync(std::string_view name, SceneLoadMode mode) {
    auto& rt = detail::Runtime::Get();
    const SceneBuilder* builder = rt.FindBuilder(name);
    if (!builder) {
        Debug::LogError("Scene '" + std::string(name) + "' is not registered");
        auto op = std::make_shared<detail::SceneOperationState>();
        // Finished before it is returned: the caller sees isDone at once, and an awaiter gets
        // false instead of waiting for a frame.
        op->Finish(false);
        return SceneOperation(op);
    }
    return rt.RequestLoadAsync(std::string(name), *builder, mode);
}

SceneOperation SceneManager::LoadSceneAsync(int buildIndex, SceneLoadMode mode) {
    const std::string name = detail::Runtime::Get().BuildName(buildIndex);
    // An empty name stands for an index nobody registered: with two scenes registered, index 7
    // ends here.
    if (name.empty()) {
        Debug::LogError("No scene has the build index " + std::to_string(buildIndex));
        auto op = std::make_shared<detail::SceneOperationState>();
        op->Finish(false);
        return SceneOperation(op);
    }
    return LoadSceneAsync(name, mode);
}

SceneOperation SceneManager::LoadSceneAsync(std::string name, SceneBuilder builder, SceneLoadMode mode) {
    return detail::Runtime::Get().RequestLoadAsync(std::move(name), std::move(builder), mode);
}

SceneOperation SceneManager::UnloadSceneAsync(std::string_view name) {
    auto& rt = detail::Runtime::Get();
    // A name that is not loaded gives null, which is passed on so that the refusal and its error
    // line come from one place.
    return rt.RequestUnload(rt.FindScene(name), "'" + std::string(name) + "'");
}

SceneOperation SceneManager::UnloadSceneAsync(int buildIndex) {
    return detail::Runtime::Get().RequestUnload(GetSceneByBuildIndex(buildIndex),
                                                "with build index " + std::to_string(buildIndex));
}

SceneOperation SceneManager::UnloadSceneAsync(const Scene& scene) {
    auto& rt = detail::Runtime::Get();
    // Scenes are compared by address, so another loaded scene of the same name is not taken for
    // this one. Without a match the pointer stays null. The name is read below in either case, so
    // the reference must still be alive.
    const Scene* loaded = nullptr;
    for (int i = 0; i < rt.SceneCount(); ++i)
        if (&rt.SceneAt(i) == &scene) loaded = &scene;
    return rt.RequestUnload(loaded, "'" + scene.name() + "'");
}

void SceneManager::ReloadActiveScene() { detail::Runtime::Get().ReloadActive(); }
bool SceneManager::isLoadPending() { return detail::Runtime::Get().LoadPending(); }
Scene& SceneManager::CreateScene(std::string name) { return detail::Runtime::Get().CreateScene(std::move(name)); }
bool SceneManager::isFirstSceneLoaded() { return detail::Runtime::Get().FirstSceneLoaded(); }
Scene& SceneManager::GetActiveScene() { return detail::Runtime::Get().ActiveScene(); }
bool SceneManager::SetActiveScene(Scene& scene) { return detail::Runtime::Get().SetActive(scene); }
Scene* SceneManager::GetSceneByName(std::string_view name) { return detail::Runtime::Get().FindScene(name); }

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    auto& rt = detail::Runtime::Get();
    // Scenes built without registration carry the index -1; without this check a search for -1
    // would return one of them.
    if (buildIndex < 0) return nullptr;
    for (int i = 0; i < rt.SceneCount(); ++i)
        if (rt.SceneAt(i).buildIndex() == buildIndex) return &rt.SceneAt(i);
    return nullptr;
}

int SceneManager::sceneCount() {
    auto& rt = detail::Runtime::Get();
    rt.ActiveScene();
    return rt.SceneCount();
}

Scene& SceneManager::GetSceneAt(int index) {
    auto& rt = detail::Runtime::Get();
    rt.ActiveScene();
    return rt.SceneAt(index);
}

Scene& SceneManager::keptAcrossLoadsScene() { return detail::Runtime::Get().DontDestroyScene(); }

Event<Scene&, SceneLoadMode>& SceneManager::SceneLoaded() { return detail::Runtime::Get().sceneLoaded; }

SceneManager::LoadHookId SceneManager::AddLoadHook(LoadHookPoint point, std::function<void()> hook) {
    return detail::Runtime::Get().AddLoadHook(point, std::move(hook));
}

void SceneManager::RemoveLoadHook(LoadHookId id) { detail::Runtime::Get().RemoveLoadHook(id); }

// Each BeginBuild needs exactly one EndBuild. A copied scope would end a build it never began, so
// copying is deleted.
ObjectBuildScope::ObjectBuildScope() { detail::Runtime::Get().BeginBuild(); }
ObjectBuildScope::~ObjectBuildScope() { detail::Runtime::Get().EndBuild(); }

}  // namespace Engine
