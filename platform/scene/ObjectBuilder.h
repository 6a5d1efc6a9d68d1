#pragma once

// Engine-internal: builds objects from parsed scene and template data. Game code uses SceneLoader and
// Templates.

#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/SceneValue.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::SceneDetail {

struct Target {
    Ref<SceneObject> object;
    Ref<Component> component;  // set when an id named a component
};

// What the references of one file, or of one template instance, can name.
struct Scope {
    struct PathEntry {
        Ref<SceneObject> object;
        int count = 0;  // more than one: siblings of the same name, ambiguous
    };

    std::string file;                                  // in error lines, "scenes/Game.json"
    std::shared_ptr<const SceneValue> document;        // keeps the entries alive for clones
    std::unordered_map<std::string, PathEntry> paths;  // data names from the file's roots, "/A/B"
    std::unordered_map<std::string, Target> ids;
    // For a clone: the scope of its original, asked when the clone's own objects do not match, so
    // references out of the cloned hierarchy keep their targets.
    std::shared_ptr<const Scope> outer;

    void AddPath(const std::string& path, SceneObject& object);
    bool Resolve(const std::string& reference, Target& out, std::string& problem) const;
};

class Builder final : public FieldReader {
public:
    Builder(std::shared_ptr<Scope> scope, int templateDepth);
    ~Builder();

    // One object entry with its components and children, as a child of `parent` or else as a root of
    // `scene`. `parentPath` is the data path of the parent ("" for a root). Null when nothing was built.
    SceneObject* Build(const SceneValue& entry, Transform* parent, Scene& scene, const std::string& parentPath,
                       std::size_t index);
    // Resolves the references read so far; call once every object of the file exists.
    void Finish();
    int objectCount() const { return objects_; }

private:
    struct Deferred {
        std::string reference;
        std::string objectPath;
        std::string where;
        Assign assign;
    };

    void Report(std::string detail) override;
    void Defer(std::string reference, std::string where, Assign assign) override;
    void ReportAt(const std::string& objectPath, const std::string& detail);
    void ApplyTransform(const SceneValue& value, Transform& transform);
    void ApplyComponent(const SceneValue& value, SceneObject& go, bool isInstance, std::vector<Component*>& matched);
    SceneObject* BuildInstance(const std::string& templateName, Transform* parent, Scene& scene,
                               std::shared_ptr<Scope>& instanceScope);

    std::shared_ptr<Scope> scope_;
    int templateDepth_;
    std::string objectPath_;
    std::vector<Deferred> deferred_;
    int objects_ = 0;
};

// Error lines written by builders so far; a load takes the difference.
int ErrorCount();
// A file's name in error lines: its path under the resource root, "scenes/Game.json".
std::string LabelFor(const std::filesystem::path& file);
// Checks the top level of a scene or template document: {"objects": [...]}.
const SceneValue::Array* ObjectsOf(const SceneValue& document, std::string& problem);

// A parsed template file (Templates.cpp keeps them cached).
struct TemplateData {
    std::shared_ptr<const SceneValue> document;
    const SceneValue* root = nullptr;  // the one object entry
    std::string label;
};
std::optional<TemplateData> FindTemplate(std::string_view name, std::string& problem);
// Builds an instance of a template in its own scope (its references name its own objects).
SceneObject* BuildTemplate(const TemplateData& data, Transform* parent, Scene& scene, int templateDepth,
                           std::shared_ptr<Scope>* scopeOut = nullptr);

// How an object was built, so that it can be built again as a clone.
struct BuildRecord {
    Ref<SceneObject> object;
    std::shared_ptr<Scope> scope;
    const SceneValue* entry = nullptr;
    std::string parentPath;
    int templateDepth = 0;
};
const BuildRecord* FindRecord(const SceneObject& object);

}  // namespace Engine::SceneDetail
