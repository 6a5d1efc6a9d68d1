#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;
namespace detail {
class Runtime;
}

// A set of game objects that are loaded and unloaded together; it owns them. Scenes come from the
// SceneManager; hold one only for the length of a call (a load replaces it).
class Scene {
    struct Key {};

public:
    Scene(Key, std::string name, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    // Its place among the registered scenes; -1 for one built without registration.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<SceneObject*> GetRootSceneObjects() const;
    // Every object of the scene, roots and children (no order promised).
    std::size_t objectCount() const { return objects_.size(); }

    SceneObject& CreateSceneObject(std::string_view name = "SceneObject");

private:
    friend class detail::Runtime;
    friend class SceneObject;
    friend class Transform;
    friend class SceneManager;
    friend class Application;

    std::string name_;
    int handle_;
    std::function<void(Scene&)> builder_;  // what a reload builds again
    int buildIndex_ = -1;
    bool loaded_ = true;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Transform*> roots_;
};

}  // namespace Engine
