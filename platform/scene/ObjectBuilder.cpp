/*
 * Turns parsed object entries into live objects. A Builder works depth first through an entry: it
 * creates the object or a template instance, notes its path and id in the Scope, applies
 * transform, components and children, and queues the references it meets. Finish resolves that
 * queue, so a file's objects have to be built before it runs. A template is built by a Builder
 * with a Scope of its own, whose inner paths are then copied into the scope around it. Problems
 * become error lines on a shared counter while building goes on, and a record per object keeps
 * what a rebuild needs.
 */
#include "platform/scene/ObjectBuilder.h"

#include "platform/scene/MissingComponent.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Debug.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/storage/Resources.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace Engine::SceneDetail {
namespace {

// A template that contains itself would otherwise recurse until the stack runs out.
constexpr int kMaxTemplateDepth = 16;

// Shared by all builders, those of nested templates included, and never reset.
int errorCount = 0;

// Build records by instance id. Each shares ownership of its scope, and so of the parsed document,
// because the entry pointer beside it is a plain pointer into that data.
struct Records {
    std::unordered_map<int, BuildRecord> byId;
    // Map size at which the next Remember sweeps out the records of destroyed objects.
    std::size_t purgeAt = 1024;
};

Records& TheRecords() {
    static Records records;
    return records;
}

// Stores the address of `entry`, not a copy, so the entry must belong to a document that `scope`
// keeps alive.
void Remember(SceneObject& go, const std::shared_ptr<Scope>& scope, const SceneValue& entry,
              const std::string& parentPath, int templateDepth) {
    auto& r = TheRecords();
    // Sweeping on each insert would walk the whole map for every object. Instead the limit becomes
    // twice the number of survivors, and at least 1024: with 300 left the next sweep is at 1024,
    // with 900 left at 1800.
    if (r.byId.size() >= r.purgeAt) {
        std::erase_if(r.byId, [](const auto& item) { return !item.second.object; });
        r.purgeAt = std::max<std::size_t>(1024, r.byId.size() * 2);
    }
    // An instance id that is already present gets the newer record.
    r.byId.insert_or_assign(go.GetInstanceID(),
                            BuildRecord{Ref<SceneObject>(go), scope, &entry, parentPath, templateDepth});
}

bool IsOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scope

void Scope::AddPath(const std::string& path, SceneObject& object) {
    // The first object keeps the entry and later ones just raise the count. Two children named
    // "Lamp" under "/A" give one entry "/A/Lamp" with count 2, which Resolve refuses.
    auto& entry = paths[path];
    if (entry.count++ == 0) entry.object = Ref<SceneObject>(object);
}

// '#' starts an id, anything else is a path. A name not found here goes on to `outer` with the
// reference unchanged, but a match that is destroyed or ambiguous fails at once and does not fall
// back. `out` is written on success, `problem` on failure.
bool Scope::Resolve(const std::string& reference, Target& out, std::string& problem) const {
    if (reference.empty()) {
        problem = "empty reference";
        return false;
    }
    if (reference.front() == '#') {
        std::string id = reference.substr(1);
        auto it = ids.find(id);
        if (it == ids.end()) {
            if (outer) return outer->Resolve(reference, out, problem);
            problem = "no id '" + id + "' in this file";
            return false;
        }
        // An id given to an object has an empty component, which is normal, so the component is
        // tested for being destroyed and not for being null.
        if (!it->second.object || (it->second.component.IsDestroyed())) {
            problem = "the target of '" + reference + "' no longer exists";
            return false;
        }
        out = it->second;
        return true;
    }
    // Paths are stored with a leading slash and no trailing one, so "A/B/" is looked up as "/A/B".
    // The size test keeps a lone "/" from becoming empty.
    std::string path = reference.front() == '/' ? reference : "/" + reference;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto it = paths.find(path);
    if (it == paths.end()) {
        if (outer) return outer->Resolve(reference, out, problem);
        problem = "no object at '" + path + "' in this file";
        return false;
    }
    // The count does not go down when an object is destroyed, so a path shared by siblings stays
    // ambiguous even with one of them left.
    if (it->second.count > 1) {
        problem = std::to_string(it->second.count) + " objects have the path '" + path +
                  "'; give the one meant an \"id\" and refer to '#id'";
        return false;
    }
    if (!it->second.object) {
        problem = "the object at '" + path + "' no longer exists";
        return false;
    }
    // The component stays empty, so the assign callback gets null for it and has to work from the
    // object.
    out = Target{it->second.object, {}};
    return true;
}

// ---------------------------------------------------------------------------------------------
// Builder

Builder::Builder(std::shared_ptr<Scope> scope, int templateDepth)
    : scope_(std::move(scope)), templateDepth_(templateDepth) {}

Builder::~Builder() = default;

// Takes the path as an argument because Finish reports on objects that objectPath_ has long moved
// past.
void Builder::ReportAt(const std::string& objectPath, const std::string& detail) {
    ++errorCount;
    Debug::LogError(scope_->file + ": " + (objectPath.empty() ? "/" : objectPath) + ": " + detail);
}

void Builder::Report(std::string detail) { ReportAt(objectPath_, detail); }

// Copies objectPath_ now: by the time Finish runs it names whichever object was built last.
void Builder::Defer(std::string reference, std::string where, Assign assign) {
    deferred_.push_back({std::move(reference), objectPath_, std::move(where), std::move(assign)});
}

void Builder::Finish() {
    // The queue is moved out first, so a Defer made from within an assign would go into a fresh
    // queue and not disturb this loop.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& d : deferred) {
        Target target;
        std::string problem;
        // The assign runs only for a resolved target. Both calls leave their reason in `problem`,
        // so one report serves either failure.
        if (!scope_->Resolve(d.reference, target, problem) ||
            !d.assign(target.object.get(), target.component.get(), problem))
            ReportAt(d.objectPath, d.where + ": " + problem);
    }
}

// Returns null for an entry that is no object or a template that could not be built, and then
// skips its components and children too. Other mistakes are reported and the object is still
// returned. The order of the steps matters: the path is registered before children are built, and
// references wait for Finish.
SceneObject* Builder::Build(const SceneValue& entry, Transform* parent, Scene& scene, const std::string& parentPath,
                            std::size_t index) {
    if (!entry.IsObject()) {
        // Such an entry has no name, so the error line uses its place in the list: the third child
        // of "/A" is "/A/[2]".
        objectPath_ = parentPath + "/[" + std::to_string(index) + "]";
        Report(std::string("an object entry must be an object, got ") + entry.Describe());
        return nullptr;
    }
    const SceneValue* nameValue = entry.Find("name");
    const SceneValue* templateValue = entry.Find("template");
    // A name of the wrong kind counts as no name here; it is reported further down, once the
    // object exists.
    bool named = nameValue && nameValue->IsString();
    std::string name = named ? nameValue->AsString() : "SceneObject";
    objectPath_ = parentPath + "/" + name;

    SceneObject* go = nullptr;
    std::shared_ptr<Scope> instanceScope;
    if (templateValue && templateValue->IsString()) {
        go = BuildInstance(templateValue->AsString(), parent, scene, instanceScope);
        if (!go) return nullptr;
        // The entry's name overrides the template's. Without one the instance keeps the name of
        // the template's root, and the path has to follow that name for references to find it.
        if (named)
            go->SetName(name);
        else
            name = go->name();
        objectPath_ = parentPath + "/" + name;
    } else {
        if (templateValue) Report(std::string("'template' must be a template name, got ") + templateValue->Describe());
        // The transform type has to be known before Create, which takes the factory. An unknown
        // type is reported and leaves the factory null, so the object is still created; the other
        // transform keys are applied later by ApplyTransform.
        SceneObject::TransformFactory makeTransform = nullptr;
        const SceneValue* transformValue = entry.Find("transform");
        if (const SceneValue* type = transformValue ? transformValue->Find("type") : nullptr) {
            const auto* info = type->IsString() ? ComponentRegistry::FindTransform(type->AsString()) : nullptr;
            if (info)
                makeTransform = info->create;
            else
                Report(std::string("unknown transform type ") +
                       (type->IsString() ? "'" + type->AsString() + "'" : type->Describe()));
        }
        go = &SceneObject::Create(name, parent, scene, makeTransform);
    }
    // An instance adds one here: the objects inside it were counted by the template's own Builder.
    ++objects_;
    // A copy, since building the children overwrites objectPath_.
    const std::string path = objectPath_;
    scope_->AddPath(path, *go);
    if (instanceScope) {
        // The instance's own objects are reachable from this file under the instance's path.
        for (const auto& [innerPath, inner] : instanceScope->paths) {
            // Cuts off the template root's own name. With the instance at "/Room/Box", the inner
            // path "/Crate/Lid" becomes "/Room/Box/Lid". The root "/Crate" has no second slash and
            // is skipped, as the line above has registered it already.
            auto slash = innerPath.find('/', 1);
            if (slash == std::string::npos || !inner.object) continue;
            // Repeated once per counted object, so a path that is ambiguous inside the template is
            // ambiguous from out here too.
            for (int i = 0; i < inner.count; ++i) scope_->AddPath(path + innerPath.substr(slash), *inner.object);
        }
    }
    Remember(*go, scope_, entry, parentPath, templateDepth_);

    if (nameValue && !named) Report(std::string("'name' must be a string, got ") + nameValue->Describe());
    for (const auto& [key, value] : entry.AsObject())
        if (!IsOneOf(key, {"name", "id", "tag", "layer", "active", "transform", "components", "children", "template"}))
            Report("unknown key '" + key + "' on an object");

    if (const SceneValue* id = entry.Find("id")) {
        if (!id->IsString() || id->AsString().empty())
            Report(std::string("'id' must be a non-empty string, got ") + id->Describe());
        else if (!scope_->ids.try_emplace(id->AsString(), Target{Ref<SceneObject>(*go), {}}).second)
            Report("id '" + id->AsString() + "' is used twice in this file");
    }
    if (const SceneValue* tag = entry.Find("tag")) {
        if (tag->IsString())
            go->SetTag(tag->AsString());
        else
            Report(std::string("'tag' must be a string, got ") + tag->Describe());
    }
    if (const SceneValue* layer = entry.Find("layer")) {
        // The range is checked before the cast to int, so a huge number cannot wrap round into a
        // valid layer.
        if (layer->IsInt() && layer->AsInt() >= 0 && layer->AsInt() <= 31)
            go->SetLayer(static_cast<int>(layer->AsInt()));
        else
            Report("'layer' must be an integer from 0 to 31");
    }
    // Comes before the components and children, so they are created on an object whose local
    // values are already set.
    if (const SceneValue* transform = entry.Find("transform")) ApplyTransform(*transform, go->transform());
    if (const SceneValue* components = entry.Find("components")) {
        if (!components->IsArray()) {
            Report(std::string("'components' must be a list, got ") + components->Describe());
        } else {
            // Components already claimed by an entry of this list. If an instance has two of a
            // type, the first entry sets the first, the second entry the second, and a third entry
            // adds a new one.
            std::vector<Component*> matched;
            for (const SceneValue& c : components->AsArray()) ApplyComponent(c, *go, instanceScope != nullptr, matched);
        }
    }
    if (const SceneValue* children = entry.Find("children")) {
        if (!children->IsArray()) {
            Report(std::string("'children' must be a list, got ") + children->Describe());
        } else {
            const auto& list = children->AsArray();
            for (std::size_t i = 0; i < list.size(); ++i) Build(list[i], &go->transform(), scene, path, i);
            // The children left their own paths here, and an error about "active" below must name
            // this object.
            objectPath_ = path;
        }
    }
    // Last, so that nothing above runs against an object that is about to be switched off.
    if (const SceneValue* active = entry.Find("active")) {
        if (active->IsBool())
            go->SetActive(active->AsBool());
        else
            Report(std::string("'active' must be true or false, got ") + active->Describe());
    }
    return go;
}

// Null means the problem has been reported. `instanceScope` gives the caller the inner paths to
// merge.
SceneObject* Builder::BuildInstance(const std::string& templateName, Transform* parent, Scene& scene,
                                    std::shared_ptr<Scope>& instanceScope) {
    // A scene builds at depth 0 and each template one deeper, so depth 16 is the last that gets
    // built. A template holding itself as a child ends in 16 nested instances and one error,
    // because just the innermost child is dropped.
    if (templateDepth_ >= kMaxTemplateDepth) {
        Report("templates nested more than " + std::to_string(kMaxTemplateDepth) + " deep (does '" + templateName +
               "' contain itself?)");
        return nullptr;
    }
    std::string problem;
    auto data = FindTemplate(templateName, problem);
    if (!data) {
        Report(problem);
        return nullptr;
    }
    SceneObject* go = BuildTemplate(*data, parent, scene, templateDepth_ + 1, &instanceScope);
    if (!go) Report("template '" + templateName + "' could not be built");
    return go;
}

// Sets the fields present in the entry and leaves the others as they are, so an instance keeps its
// template's values for keys it does not mention.
void Builder::ApplyTransform(const SceneValue& value, Transform& transform) {
    BeginType("Transform");
    if (!value.IsObject()) {
        Report(std::string("'transform' must be an object, got ") + value.Describe());
        return;
    }
    const ComponentRegistry::TransformType* type = nullptr;
    // Looked up ahead of the loop because "type" may come after the fields that depend on it.
    if (const SceneValue* typeValue = value.Find("type"); typeValue && typeValue->IsString()) {
        type = ComponentRegistry::FindTransform(typeValue->AsString());
        // On an instance the transform was created by the template and can be of another type than
        // the entry asks for. After the report the type is dropped, and just the three plain keys
        // are accepted.
        if (type && !type->owner(transform)) {
            Report("the transform of '" + transform.sceneObject().name() + "' is not a " + type->name);
            type = nullptr;
        }
        if (type) BeginType(type->name);
    }
    for (const auto& [key, v] : value.AsObject()) {
        Nested nested(*this, key);
        if (key == "type") continue;
        // The type's own fields are tried first, so a transform type can take over a key such as
        // "position".
        if (type)
            if (const auto* field = type->FindField(key)) {
                field->read(type->owner(transform), v, *this);
                continue;
            }
        if (key == "position") {
            Vector3 p;
            // A value that cannot be read leaves the present position in place.
            if (SceneFields::ReadValue(v, p, *this)) transform.SetLocalPosition(p);
        } else if (key == "rotation") {
            Quaternion q;
            if (SceneFields::ReadValue(v, q, *this)) transform.SetLocalRotation(q);
        } else if (key == "scale") {
            Vector3 s;
            if (SceneFields::ReadValue(v, s, *this)) transform.SetLocalScale(s);
        } else {
            Report("unknown field '" + key + "' on " + (type ? type->name : std::string("Transform")));
        }
    }
}

// Finds or creates the component of one entry, then applies id, enabled and fields in that order.
// `matched` must be the same list for all entries of one object, or two entries of one type would
// both land on the first component.
void Builder::ApplyComponent(const SceneValue& value, SceneObject& go, bool isInstance,
                             std::vector<Component*>& matched) {
    if (!value.IsObject()) {
        Report(std::string("a component entry must be an object, got ") + value.Describe());
        return;
    }
    const SceneValue* typeValue = value.Find("type");
    if (!typeValue || !typeValue->IsString()) {
        Report("a component entry needs a \"type\"");
        return;
    }
    const std::string& typeName = typeValue->AsString();
    if (typeName == "Transform") {
        Report("the Transform is set through the object's \"transform\", not as a component");
        return;
    }
    const auto* type = ComponentRegistry::FindComponent(typeName);
    if (!type) {
        Report("unknown component type '" + typeName + "'");
        // Kept as a placeholder, so the object still shows that a component was meant to be there.
        go.AddComponent<MissingComponent>(typeName);
        return;
    }
    for (const auto& [key, v] : value.AsObject())
        if (!IsOneOf(key, {"type", "id", "enabled", "fields"}))
            Report("unknown key '" + key + "' on component " + typeName + " (fields go under \"fields\")");

    Component* component = nullptr;
    if (isInstance) {
        // On a template instance an entry of a type the template already has sets that component's fields.
        for (int i = 1; i < go.componentCount() && !component; ++i) {
            // Compares the exact dynamic type, so a component of a derived class is not taken for
            // its base.
            Component* c = go.GetComponentAt(i);
            if (c && std::type_index(typeid(*c)) == type->type &&
                std::find(matched.begin(), matched.end(), c) == matched.end())
                component = c;
        }
    }
    if (!component) {
        // A constructor that throws costs this one component. Its id is not registered either, so
        // references to that id are reported in Finish.
        try {
            component = &type->create(go);
        } catch (const std::exception& e) {
            Report("component " + typeName + " failed to construct: " + e.what());
            return;
        }
    }
    // New components are noted as well; otherwise a second entry of the same type on an instance
    // would set the one just added.
    matched.push_back(component);

    if (const SceneValue* id = value.Find("id")) {
        if (!id->IsString() || id->AsString().empty())
            Report(std::string("'id' must be a non-empty string, got ") + id->Describe());
        else if (!scope_->ids.try_emplace(id->AsString(), Target{Ref<SceneObject>(go), Ref<Component>(component)})
                      .second)
            Report("id '" + id->AsString() + "' is used twice in this file");
    }
    if (const SceneValue* enabled = value.Find("enabled")) {
        // Enabled exists on Behaviour alone, so the key is reported for components of other kinds.
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        if (!enabled->IsBool())
            Report(std::string("'enabled' must be true or false, got ") + enabled->Describe());
        else if (!behaviour)
            Report("component " + typeName + " has no enabled switch");
        else
            behaviour->SetEnabled(enabled->AsBool());
    }
    if (const SceneValue* fields = value.Find("fields")) {
        BeginType(typeName);
        if (!fields->IsObject()) {
            Report(std::string("\"fields\" of ") + typeName + " must be an object, got " + fields->Describe());
            return;
        }
        void* owner = type->owner(*component);
        for (const auto& [name, v] : fields->AsObject()) {
            const auto* field = type->FindField(name);
            if (!field) {
                UnknownField(name);
                continue;
            }
            Nested nested(*this, name);
            // Caught per field, so after one throws the remaining fields are still read.
            try {
                field->read(owner, v, *this);
            } catch (const std::exception& e) {
                Error(e.what());
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

int ErrorCount() { return errorCount; }

// A file outside the root gives a relative path starting with "..", and its bare file name is
// used. With root "/data", "/data/scenes/Game.json" gives "scenes/Game.json" and "/tmp/Test.json"
// gives "Test.json".
std::string LabelFor(const std::filesystem::path& file) {
    std::error_code ec;
    auto relative = std::filesystem::relative(file, Storage::Resources::Root(), ec);
    if (ec || relative.empty() || *relative.begin() == "..") return file.filename().generic_string();
    return relative.generic_string();
}

// The result points into `document`, which has to outlive it. An empty list is accepted.
const SceneValue::Array* ObjectsOf(const SceneValue& document, std::string& problem) {
    const SceneValue* objects = document.Find("objects");
    if (!objects || !objects->IsArray()) {
        problem = "expected {\"objects\": [...]} at the top";
        return nullptr;
    }
    return &objects->AsArray();
}

// `data.root` must not be null. The parent path is "", so inner paths start at the template's
// root, and no outer scope is set, so its references cannot reach the surrounding file. `scopeOut`
// is filled even when the result is null.
SceneObject* BuildTemplate(const TemplateData& data, Transform* parent, Scene& scene, int templateDepth,
                           std::shared_ptr<Scope>* scopeOut) {
    auto scope = std::make_shared<Scope>();
    scope->file = data.label;
    scope->document = data.document;
    Builder builder(scope, templateDepth);
    SceneObject* root = builder.Build(*data.root, parent, scene, "", 0);
    builder.Finish();
    if (scopeOut) *scopeOut = std::move(scope);
    return root;
}

// The pointer comparison rejects a record left by another, destroyed object. The result stays
// valid while the object lives: growing the map does not move its elements, and the sweep in
// Remember removes records of dead objects only.
const BuildRecord* FindRecord(const SceneObject& object) {
    auto& r = TheRecords();
    auto it = r.byId.find(object.GetInstanceID());
    if (it == r.byId.end() || it->second.object.get() != &object) return nullptr;
    return &it->second;
}

}  // namespace Engine::SceneDetail
