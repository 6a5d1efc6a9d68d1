/*
 * Keeps the process-wide tables that map names and C++ types to descriptions of components,
 * transforms, structs and enums, and uses them to read scene values. The Add functions fill the
 * tables, the Find functions return pointers into them, and NameOf goes from a type back to its
 * name. ReadStruct and ReadEnum look up the description of the target type and let it drive the
 * reading, reporting problems through the FieldReader. Registration has to come before any read
 * that needs the type.
 */
#include "platform/scene/ComponentRegistry.h"

#include "platform/core/Debug.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

namespace Engine {
namespace {

// Components and transforms are keyed by name, structs and enums by C++ type. Both map kinds keep
// their elements in place when others are added, so pointers returned by the Find functions
// survive later registrations of other types.
struct Registry {
    std::map<std::string, ComponentRegistry::ComponentType, std::less<>> components;
    // Holds the names of transform types as well as of components, so an entry here does not prove
    // that a component exists under that name.
    std::unordered_map<std::type_index, std::string> componentNames;
    std::map<std::string, ComponentRegistry::TransformType, std::less<>> transforms;
    std::unordered_map<std::type_index, ComponentRegistry::StructType> structs;
    std::unordered_map<std::type_index, ComponentRegistry::EnumType> enums;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Linear search where the first match wins. The result points into the vector, so it does not
// outlive a new registration that replaces the description.
const SceneFields::FieldInfo* FindIn(const std::vector<SceneFields::FieldInfo>& fields, std::string_view name) {
    for (const auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

const SceneFields::FieldInfo* ComponentRegistry::ComponentType::FindField(std::string_view field) const {
    return FindIn(fields, field);
}

const SceneFields::OperationInfo* ComponentRegistry::ComponentType::FindOperation(std::string_view operation) const {
    for (const auto& o : operations)
        if (o.name == operation) return &o;
    return nullptr;
}

const SceneFields::FieldInfo* ComponentRegistry::TransformType::FindField(std::string_view field) const {
    return FindIn(fields, field);
}

void ComponentRegistry::AddTransformType(TransformType type) {
    auto& r = TheRegistry();
    r.componentNames.insert_or_assign(type.type, type.name);
    // The key is a copy of its own because the description, including its name, is moved into the
    // map by the same call.
    std::string name = type.name;
    r.transforms.insert_or_assign(std::move(name), std::move(type));
}

const ComponentRegistry::TransformType* ComponentRegistry::FindTransform(std::string_view typeName) {
    auto& r = TheRegistry();
    auto it = r.transforms.find(typeName);
    return it == r.transforms.end() ? nullptr : &it->second;
}

const SceneFields::FieldInfo* ComponentRegistry::StructType::FindField(std::string_view field) const {
    return FindIn(fields, field);
}

void ComponentRegistry::AddComponentType(ComponentType type) {
    auto& r = TheRegistry();
    auto it = r.components.find(type.name);
    // One name cannot stand for two C++ types: the later one is logged and dropped before either
    // table changes. Registering the same type again under its name passes and replaces the
    // description.
    if (it != r.components.end() && it->second.type != type.type) {
        Debug::LogError("ComponentRegistry: '" + type.name + "' already names another component type; kept the first");
        return;
    }
    r.componentNames.insert_or_assign(type.type, type.name);
    std::string name = type.name;
    r.components.insert_or_assign(std::move(name), std::move(type));
}

void ComponentRegistry::AddStructType(std::string name, std::type_index type,
                                      std::vector<SceneFields::FieldInfo> fields) {
    // Keyed by type alone, so a second registration of a type replaces the first, and two types
    // may share a name.
    TheRegistry().structs.insert_or_assign(type, StructType{std::move(name), std::move(fields)});
}

void ComponentRegistry::AddEnumType(std::string name, std::type_index type,
                                    std::vector<std::pair<std::string, std::int64_t>> values) {
    TheRegistry().enums.insert_or_assign(type, EnumType{std::move(name), std::move(values)});
}

bool ComponentRegistry::HasComponent(std::string_view typeName) { return FindComponent(typeName) != nullptr; }

const ComponentRegistry::ComponentType* ComponentRegistry::FindComponent(std::string_view typeName) {
    auto& r = TheRegistry();
    auto it = r.components.find(typeName);
    return it == r.components.end() ? nullptr : &it->second;
}

const ComponentRegistry::ComponentType* ComponentRegistry::FindComponent(std::type_index type) {
    const std::string name = NameOf(type);
    if (name.empty()) return nullptr;
    const auto* found = FindComponent(std::string_view(name));
    // The name may come from a transform, struct or enum and happen to match a component of
    // another type. If a transform type and an unrelated component are both called "Panel", asking
    // for the transform's type finds the component by name, and this comparison turns it into
    // null.
    return found && found->type == type ? found : nullptr;
}

// When several names share a value, the first in registration order is returned; an unregistered
// enum or unlisted value gives an empty string.
std::string SceneFields::EnumValueName(std::type_index type, std::int64_t value) {
    if (const auto* names = ComponentRegistry::FindEnum(type))
        for (const auto& [name, v] : names->values)
            if (v == value) return name;
    return {};
}

const ComponentRegistry::StructType* ComponentRegistry::FindStruct(std::type_index type) {
    auto& r = TheRegistry();
    auto it = r.structs.find(type);
    return it == r.structs.end() ? nullptr : &it->second;
}

const ComponentRegistry::EnumType* ComponentRegistry::FindEnum(std::type_index type) {
    auto& r = TheRegistry();
    auto it = r.enums.find(type);
    return it == r.enums.end() ? nullptr : &it->second;
}

// Searches components and transforms first, then structs, then enums, and returns an empty string
// for an unknown type, which callers use as the sign to fall back.
std::string ComponentRegistry::NameOf(std::type_index type) {
    auto& r = TheRegistry();
    if (auto it = r.componentNames.find(type); it != r.componentNames.end()) return it->second;
    if (auto it = r.structs.find(type); it != r.structs.end()) return it->second.name;
    if (auto it = r.enums.find(type); it != r.enums.end()) return it->second.name;
    return {};
}

std::string SceneFields::TypeName(std::type_index type) {
    if (type == typeid(SceneObject)) return "SceneObject";
    if (type == typeid(Transform)) return "Transform";
    std::string name = ComponentRegistry::NameOf(type);
    if (!name.empty()) return name;
    int status = 0;
    // The demangler returns a buffer from malloc, hence std::free as the deleter. On failure the
    // raw type name is used, so messages still have something to show.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

bool SceneFields::IsRegisteredStruct(std::type_index type) { return ComponentRegistry::FindStruct(type) != nullptr; }

bool SceneFields::ReadEnum(std::type_index type, std::int64_t min, std::int64_t max, const SceneValue& value,
                           std::int64_t& out, FieldReader& reader) {
    // May be null: an enum that was not registered can still be read from an integer, but any
    // string is refused.
    const auto* names = ComponentRegistry::FindEnum(type);
    if (value.IsString()) {
        if (names)
            for (const auto& [name, v] : names->values)
                if (name == value.AsString()) {
                    out = v;
                    return true;
                }
        reader.Error("'" + value.AsString() + "' is not a value of " + TypeName(type));
        return false;
    }
    // Integers are checked against the given range only, not against the listed values, so a
    // number without a name can be accepted.
    if (value.IsInt()) return ReadInteger(value, min, max, out, reader);
    reader.WrongKind(names ? "a value name or an integer" : "an integer", value);
    return false;
}

// Members absent from the value are not touched, so the target keeps what it held before. The
// result is true once the type is registered and the value is an object; trouble with single
// members is left to the reader, and the others are still read.
bool SceneFields::ReadStruct(std::type_index type, void* target, const SceneValue& value, FieldReader& reader) {
    const auto* info = ComponentRegistry::FindStruct(type);
    if (!info) {
        reader.Error("its type " + TypeName(type) + " is not registered (ComponentRegistry::RegisterStruct)");
        return false;
    }
    if (!value.IsObject()) {
        reader.WrongKind("an object", value);
        return false;
    }
    for (const auto& [name, member] : value.AsObject()) {
        const auto* field = info->FindField(name);
        if (!field) {
            reader.UnknownField(name);
            continue;
        }
        FieldReader::Nested nested(reader, name);
        // Gets the address of the whole struct, not of the member; the field's own reader has to
        // locate its member.
        field->read(target, member, reader);
    }
    return true;
}

}  // namespace Engine
