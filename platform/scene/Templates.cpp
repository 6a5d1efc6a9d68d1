/*
 * Builds object trees in the active scene from template names, parsed template texts and the data
 * of existing objects. A name leads to a file, which is parsed and kept in a cache shared by the
 * whole process until its modification time changes; a clone is built again from the entry
 * recorded for its original. The public Instantiate and Clone functions open an ObjectBuildScope
 * before any work, so building and placing both end before that scope closes. By-name and clone
 * failures are logged and give null, while Parse hands its problem text to the caller.
 */
#include "platform/scene/Templates.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/ObjectBuilder.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/Resources.h"

#include <chrono>
#include <map>

namespace Engine {
namespace {

struct CachedTemplate {
    // The file's time when it was read. Any difference counts as a change, so restoring an older
    // file also causes a new read.
    std::chrono::system_clock::time_point modified;
    SceneDetail::TemplateData data;
};

// Created on first use and kept until the program ends. Keys are resolved file paths, so two names
// that lead to one file share an entry.
std::map<std::string, CachedTemplate, std::less<>>& Cache() {
    static std::map<std::string, CachedTemplate, std::less<>> cache;
    return cache;
}

std::optional<std::filesystem::path> TemplateFile(std::string_view name) {
    std::string resource = std::string(Templates::Folder) + "/" + std::string(name);
    // The exact file first: it spares the folder scan of a name without extension.
    if (auto exact = Storage::Resources::Resolve(resource + ".json")) return exact;
    // Reached when the name already carries an extension or the file has another one.
    return Storage::Resources::Resolve(resource);
}

SceneObject* Place(SceneObject* go, const Vector3& position, const Quaternion& rotation) {
    // Sets a world pose even under a parent and leaves the scale alone. A null from a failed build
    // passes through, so callers need no check of their own.
    if (go) go->transform().SetPositionAndRotation(position, rotation);
    return go;
}

SceneObject* InstantiateAt(std::string_view name, Transform* parent) {
    std::string problem;
    auto data = SceneDetail::FindTemplate(name, problem);
    if (!data) {
        Debug::LogError("Templates: " + problem + "; nothing instantiated");
        return nullptr;
    }
    return SceneDetail::BuildTemplate(*data, parent, SceneManager::GetActiveScene(), 0);
}

SceneObject* CloneAt(const SceneObject& original, Transform* parent) {
    const auto* record = SceneDetail::FindRecord(original);
    if (!record) {
        Debug::LogError("Templates: '" + original.name() + "' was not built from data and cannot be cloned");
        return nullptr;
    }
    // The copy gets its own scope so that its paths and ids do not clash with the original's. What
    // is not found inside is looked up through the outer scope, which is how a copy still refers
    // to objects outside it.
    auto scope = std::make_shared<SceneDetail::Scope>();
    scope->file = record->scope->file;
    scope->document = record->scope->document;
    scope->outer = record->scope;
    SceneDetail::Builder builder(scope, record->templateDepth);
    // Copied before building: the build may add records and move this one.
    const SceneValue& entry = *record->entry;
    std::string parentPath = record->parentPath;
    SceneObject* go = builder.Build(entry, parent, SceneManager::GetActiveScene(), parentPath, 0);
    builder.Finish();
    return go;
}

}  // namespace

namespace SceneDetail {

std::optional<TemplateData> FromDocument(SceneValue parsed, const std::string& label, std::string& problem);

std::optional<TemplateData> FindTemplate(std::string_view name, std::string& problem) {
    auto file = TemplateFile(name);
    if (!file) {
        problem = "no template '" + std::string(name) + "'";
        return std::nullopt;
    }
    // Taken before the text is read. If the file changes in between, the older time is stored and
    // the next lookup reads it again.
    auto modified = Storage::FileSystem::ModificationTime(*file);
    const std::string key = file->string();
    auto& cache = Cache();
    // Without a readable time the entry cannot be trusted to be current, so the file is parsed
    // anew.
    if (auto it = cache.find(key); it != cache.end() && modified && it->second.modified == modified.Value())
        return it->second.data;

    const std::string label = LabelFor(*file);
    auto text = Storage::FileSystem::ReadText(*file);
    if (!text) {
        problem = label + ": " + text.Error();
        return std::nullopt;
    }
    std::string error;
    auto parsed = SceneValue::Parse(text.Value(), error);
    if (!parsed) {
        problem = label + ": " + error;
        return std::nullopt;
    }
    auto data = FromDocument(std::move(*parsed), label, problem);
    // Only good documents are kept; a broken template is read and reported on each request until
    // it is corrected. The assignment replaces an outdated entry under the same key.
    if (data && modified) cache.insert_or_assign(key, CachedTemplate{modified.Value(), *data});
    return data;
}

std::optional<TemplateData> FromDocument(SceneValue parsed, const std::string& label, std::string& problem) {
    std::string error;
    // Moved to its final place before any pointer into it is taken, since the root returned below
    // points inside this tree.
    auto document = std::make_shared<const SceneValue>(std::move(parsed));
    const SceneValue::Array* objects = ObjectsOf(*document, error);
    if (objects && objects->size() != 1)
        error = "a template holds exactly one root object, not " + std::to_string(objects->size());
    if (!objects || objects->size() != 1) {
        problem = label + ": " + error;
        return std::nullopt;
    }
    return TemplateData{document, &objects->front(), label};
}

}  // namespace SceneDetail

// Looks only for the file and does not read it, so a template that exists can still fail to
// instantiate.
bool Templates::Exists(std::string_view name) { return TemplateFile(name).has_value(); }

SceneObject* Templates::Instantiate(std::string_view name, Transform* parent) {
    ObjectBuildScope build;
    return InstantiateAt(name, parent);
}

SceneObject* Templates::Instantiate(std::string_view name, const Vector3& position, const Quaternion& rotation,
                                    Transform* parent) {
    ObjectBuildScope build;
    return Place(InstantiateAt(name, parent), position, rotation);
}

bool Templates::CanClone(const SceneObject& original) { return SceneDetail::FindRecord(original) != nullptr; }

SceneObject* Templates::Clone(const SceneObject& original, Transform* parent) {
    ObjectBuildScope build;
    return CloneAt(original, parent);
}

SceneObject* Templates::Clone(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent) {
    ObjectBuildScope build;
    return Place(CloneAt(original, parent), position, rotation);
}

void Templates::ClearCache() { Cache().clear(); }

class TemplateDocument {
public:
    SceneDetail::TemplateData data;
    std::string rootName;
};

std::shared_ptr<const TemplateDocument> Templates::Parse(std::string_view text, std::string_view label,
                                                         std::string& problem) {
    std::string error;
    auto parsed = SceneValue::Parse(text, error);
    if (!parsed) {
        problem = std::string(label) + ": " + error;
        return nullptr;
    }
    auto data = SceneDetail::FromDocument(std::move(*parsed), std::string(label), problem);
    if (!data) return nullptr;
    auto document = std::make_shared<TemplateDocument>();
    // The entry may lack a name or hold a value of another kind; both give the fallback. It is
    // read here, before data is moved away.
    const SceneValue* name = data->root->Find("name");
    document->rootName = name && name->IsString() ? name->AsString() : "SceneObject";
    document->data = std::move(*data);
    return document;
}

SceneObject* Templates::Instantiate(const TemplateDocument& document, Transform* parent) {
    ObjectBuildScope build;
    return SceneDetail::BuildTemplate(document.data, parent, SceneManager::GetActiveScene(), 0);
}

const std::string& Templates::RootName(const TemplateDocument& document) { return document.rootName; }

}  // namespace Engine
