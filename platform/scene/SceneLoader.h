#pragma once

#include "platform/core/Scene.h"

#include <string>
#include <string_view>

namespace Engine {

struct SceneLoadResult {
    bool loaded = false;  // the file was read and parsed; its objects were built
    int objects = 0;      // object entries of the file built (not the objects inside template instances)
    int errors = 0;       // error lines written (unknown types and fields, bad values, ...)
};

// Scene files under data/scenes/: {"objects": [ ...object entries... ]}. An object entry:
//
//   {"name": "Rack1", "id": "rack1", "tag": "Untagged", "layer": 0, "active": true,
//    "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//    "components": [{"type": "Rack", "id": "rackMain", "enabled": true,
//                    "fields": {"capacity": 4, "door": "/Warehouse/Door", "shelf": "#shelf"}}],
//    "children": [ ...object entries... ]}
//
// Every key is optional; the transform holds local values. Component fields are declared through
// ComponentRegistry. A reference names an object of the same file by path of names from the roots
// ("/Warehouse/Door") or by id ("#rack1"); for a component field the object's first component of
// that type is taken, unless the id names a component. An entry with "template" places a template
// instance (see Templates).
//
// Problems in the content (an unknown component type, field or key, a value of the wrong kind, a
// reference that does not resolve) give one error line "<file>: <object path>: <what>" each, and the
// rest loads. A file that cannot be read or parsed loads nothing.
class SceneLoader {
public:
    static constexpr std::string_view Folder = "scenes";

    // Builds the objects of a scene file (a resource name, "scenes/Game") into `scene`, inside an
    // ObjectBuildScope: Awake sees every field set; Start runs once the whole scene exists.
    static SceneLoadResult Load(std::string_view resourceName, Scene& scene);
    // The same from text; `label` names the file in error lines.
    static SceneLoadResult LoadText(std::string_view text, std::string_view label, Scene& scene);

    // Registers `sceneName` with the SceneManager, built from scenes/<sceneName> on every load.
    static void RegisterScene(const std::string& sceneName);
    // Registers every file under scenes/ by its name without extension; returns how many.
    static int RegisterAll();
};

}  // namespace Engine
