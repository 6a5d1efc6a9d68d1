#pragma once

#include "platform/core/SceneObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// A template read from text held elsewhere (a resource found by path, say).
class TemplateDocument;

// Objects built from template files, data/templates/<name>.json: the scene file form with exactly one
// root object. References inside a template name the new instance's own objects. A scene or template
// entry can also place an instance: {"template": "Rack", "name": "Rack1", ...}; its name, tag, layer,
// activity and the transform values it gives replace the template's, a component entry of a type the
// template's root already has sets that component's fields (in order, one entry per component), other
// component entries and children are added. Objects inside the instance are reachable from the file
// by path ("/Warehouse/Rack1/Shelf"), not by the template's ids.
//
// Awake runs when the call returns (or when the enclosing ObjectBuildScope ends), with every field
// set; Start before the next Update. Every call returns none, with an error line, when the template
// is missing or damaged. Main thread only.
class Templates {
public:
    static constexpr std::string_view Folder = "templates";

    static bool Exists(std::string_view name);

    // Under `parent`, or a root of the active scene, with the template's local pose.
    static SceneObject* Instantiate(std::string_view name, Transform* parent = nullptr);
    // At a world pose, under `parent` when given.
    static SceneObject* Instantiate(std::string_view name, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent = nullptr);

    // Parses a template's text; `label` names it in error lines. Null, with `problem` set, when the
    // text is not a template.
    static std::shared_ptr<const TemplateDocument> Parse(std::string_view text, std::string_view label,
                                                         std::string& problem);
    static SceneObject* Instantiate(const TemplateDocument& document, Transform* parent = nullptr);
    // The name of the template's root object.
    static const std::string& RootName(const TemplateDocument& document);

    // A copy of an object built from data (a template instance or an object of a scene file), built
    // again from that data: its live changes are not copied. References within the copied hierarchy
    // name the copy's objects; references out of it keep the original's targets. Objects made in code
    // cannot be cloned (an error line, none).
    static bool CanClone(const SceneObject& original);
    static SceneObject* Clone(const SceneObject& original, Transform* parent = nullptr);
    static SceneObject* Clone(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent = nullptr);

    // Parsed templates are kept, and read again when their file changes; this drops them all.
    static void ClearCache();
};

}  // namespace Engine
