/*
 * Lists a scene's root objects from their transforms and has the runtime create new objects in
 * this scene.
 */
#include "platform/core/Scene.h"

#include "platform/core/SceneObject.h"
#include "platform/core/ObjectRuntime.h"

namespace Engine {

Scene::Scene(Key, std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

// Defined here because deleting the owned objects needs the complete SceneObject, which the header
// only declares.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootSceneObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(&t->sceneObject());
    return out;
}

SceneObject& Scene::CreateSceneObject(std::string_view name) {
    return detail::Runtime::Get().CreateObject(name, *this);
}

}  // namespace Engine
