#include "platform/core/Scene.h"

#include "platform/core/GameObject.h"
#include "platform/core/ObjectRuntime.h"

namespace Engine {

Scene::Scene(Key, std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(&t->gameObject());
    return out;
}

GameObject& Scene::CreateGameObject(std::string_view name) { return detail::Runtime::Get().CreateObject(name, *this); }

}  // namespace Engine
