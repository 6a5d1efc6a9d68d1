#include "platform/core/SceneManager.h"

#include "platform/core/Debug.h"
#include "platform/core/ObjectRuntime.h"

namespace Engine {

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    detail::Runtime::Get().RegisterScene(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) { return detail::Runtime::Get().FindBuilder(name) != nullptr; }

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

void SceneManager::ReloadActiveScene() { detail::Runtime::Get().ReloadActive(); }
bool SceneManager::isLoadPending() { return detail::Runtime::Get().LoadPending(); }
Scene& SceneManager::GetActiveScene() { return detail::Runtime::Get().ActiveScene(); }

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

ObjectBuildScope::ObjectBuildScope() { detail::Runtime::Get().BeginBuild(); }
ObjectBuildScope::~ObjectBuildScope() { detail::Runtime::Get().EndBuild(); }

}  // namespace Engine
