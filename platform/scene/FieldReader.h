#pragma once

#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "platform/core/Vector3.h"
#include "platform/core/Vector4.h"
#include "platform/scene/ResourceAssets.h"
#include "platform/scene/SceneValue.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

class BoundEvent;

// What a field sees of the loader while its value is read: where it is (for error lines) and how to
// ask for a reference to be resolved once every object of the file exists. Made by the loader.
class FieldReader {
public:
    // "<file>: <object path>: field '<field path>' on <Type>: <message>".
    void Error(std::string_view message);
    // "... expected <expected>, got <what value is>".
    void WrongKind(std::string_view expected, const SceneValue& got);
    // "<file>: <object path>: unknown field '<field path>.<name>' on <Type>".
    void UnknownField(std::string_view name);

    // Extends the field path ("levels" -> "levels[2]" -> "levels[2].speed") while alive.
    class Nested {
    public:
        Nested(FieldReader& reader, std::string_view name);
        Nested(FieldReader& reader, std::size_t index);
        ~Nested();
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        FieldReader& reader_;
        std::size_t length_;
    };

    // Sets a reference field from null / "" (none), an object path ("/Warehouse/Rack1", from the
    // file's roots) or an id ("#rack1", given to an object or a component by its "id" key). Strings
    // are resolved after the whole file is built: `assign` gets the object, and the component when
    // the id named one; it returns false with `problem` set when the target does not suit the field.
    using Assign = std::function<bool(SceneObject* object, Component* component, std::string& problem)>;
    void Reference(const SceneValue& value, Assign assign);

    const std::string& fieldPath() const { return fieldPath_; }
    const std::string& typeName() const { return typeName_; }

protected:
    FieldReader() = default;
    ~FieldReader() = default;
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // `detail` follows "<file>: <object path>: ".
    virtual void Report(std::string detail) = 0;
    // An unknown field's line; a reader that tolerates them may log it at a lower level.
    virtual void ReportUnknownField(std::string detail) { Report(std::move(detail)); }
    // `where` is "field 'x' on Type", for the error line if the reference does not resolve.
    virtual void Defer(std::string reference, std::string where, Assign assign) = 0;

    void BeginType(std::string typeName) {
        typeName_ = std::move(typeName);
        fieldPath_.clear();
    }
    std::string Where() const;

private:
    std::string typeName_;
    std::string fieldPath_;
};

// The field kinds. ReadValue reads one data value into a C++ value in place; on a value of the wrong
// kind it reports and leaves the target as it was.
namespace SceneFields {

bool ReadBool(const SceneValue& value, bool& out, FieldReader& reader);
bool ReadInteger(const SceneValue& value, std::int64_t min, std::int64_t max, std::int64_t& out, FieldReader& reader);
bool ReadNumber(const SceneValue& value, double& out, FieldReader& reader);
bool ReadString(const SceneValue& value, std::string& out, FieldReader& reader);
// Exactly `count` numbers in a list.
bool ReadFloats(const SceneValue& value, float* out, int count, FieldReader& reader);
// Euler angles in degrees, [x, y, z].
bool ReadQuaternion(const SceneValue& value, Quaternion& out, FieldReader& reader);
// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
bool ReadColor(const SceneValue& value, Color& out, FieldReader& reader);
bool ReadColor32(const SceneValue& value, Color32& out, FieldReader& reader);
// A name registered with ComponentRegistry::RegisterEnum, or an integer of the enum's range.
bool ReadEnum(std::type_index type, std::int64_t min, std::int64_t max, const SceneValue& value, std::int64_t& out,
              FieldReader& reader);
// An object whose members are the fields registered with ComponentRegistry::RegisterStruct.
bool ReadStruct(std::type_index type, void* target, const SceneValue& value, FieldReader& reader);
// The registered name of a type, or its C++ name.
std::string TypeName(std::type_index type);
// A list of calls (BoundEvent.h).
bool ReadBoundEvent(const SceneValue& value, BoundEvent& out, FieldReader& reader);

// Whether `type` was registered with ComponentRegistry::RegisterStruct.
bool IsRegisteredStruct(std::type_index type);
// A shared data asset (settings, a sound, an action) by resource name, read as the struct registered
// for `type`. Every field naming the same resource while the asset is held gets the same object; the
// file is read again once nothing holds it. Null, with an error line, when the resource is missing or
// damaged.
std::shared_ptr<void> LoadSharedAsset(std::type_index type, const std::string& name, std::shared_ptr<void> (*make)(),
                                      FieldReader& reader);

template <class V>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class V>
struct IsSharedAsset : std::false_type {};
template <class T>
struct IsSharedAsset<std::shared_ptr<T>> : std::true_type {};
template <class V>
struct IsOptional : std::false_type {};

// A ResourceAsset by resources path through ResourceAssets: one object per file whatever the field's
// type, so a base-typed and a derived-typed field naming one file share it.
template <class A>
bool ReadResourceAsset(const std::string& path, std::shared_ptr<A>& out, FieldReader& reader) {
    bool wrongType = false;
    auto asset = ResourceAssets::Load<A>(path, &wrongType);
    if (!asset) {
        reader.Error(wrongType ? "the asset at '" + path + "' is not a " + TypeName(typeid(A))
                               : "no asset at '" + path + "'");
        return false;
    }
    out = std::move(asset);
    return true;
}
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class V>
struct IsList : std::false_type {};
template <class E, class A>
struct IsList<std::vector<E, A>> : std::true_type {};

template <class T>
bool AssignRef(Ref<T>& out, SceneObject* object, Component* component, std::string& problem) {
    if (!object) {
        out = nullptr;
        return true;
    }
    T* target = nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
        target = object;
    } else if (component) {
        target = dynamic_cast<T*>(component);
        if (!target) {
            problem = "the component named is not a " + TypeName(typeid(T));
            return false;
        }
    } else {
        target = object->GetComponent<T>();
        if (!target) {
            problem = "'" + object->name() + "' has no " + TypeName(typeid(T));
            return false;
        }
    }
    out = Ref<T>(target);
    return true;
}

template <class V>
bool ReadValue(const SceneValue& value, V& out, FieldReader& reader) {
    if constexpr (std::is_same_v<V, bool>) {
        return ReadBool(value, out, reader);
    } else if constexpr (std::is_integral_v<V>) {
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<V>::max());
        constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        std::int64_t v = 0;
        if (!ReadInteger(value, static_cast<std::int64_t>(std::numeric_limits<V>::min()),
                         static_cast<std::int64_t>(kMax < kLimit ? kMax : kLimit), v, reader))
            return false;
        out = static_cast<V>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<V>) {
        double v = 0;
        if (!ReadNumber(value, v, reader)) return false;
        if (!std::isfinite(static_cast<V>(v))) {
            reader.Error("the number is out of range");
            return false;
        }
        out = static_cast<V>(v);
        return true;
    } else if constexpr (std::is_enum_v<V>) {
        using U = std::underlying_type_t<V>;
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<U>::max());
        constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        std::int64_t v = 0;
        if (!ReadEnum(typeid(V), static_cast<std::int64_t>(std::numeric_limits<U>::min()),
                      static_cast<std::int64_t>(kMax < kLimit ? kMax : kLimit), value, v, reader))
            return false;
        out = static_cast<V>(static_cast<U>(v));
        return true;
    } else if constexpr (std::is_same_v<V, std::string>) {
        return ReadString(value, out, reader);
    } else if constexpr (std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>) {
        constexpr int n = std::is_same_v<V, Vector2> ? 2 : std::is_same_v<V, Vector3> ? 3 : 4;
        float v[4] = {};
        if (!ReadFloats(value, v, n, reader)) return false;
        out.x = v[0], out.y = v[1];
        if constexpr (n >= 3) out.z = v[2];
        if constexpr (n == 4) out.w = v[3];
        return true;
    } else if constexpr (std::is_same_v<V, Quaternion>) {
        return ReadQuaternion(value, out, reader);
    } else if constexpr (std::is_same_v<V, Color>) {
        return ReadColor(value, out, reader);
    } else if constexpr (std::is_same_v<V, Color32>) {
        return ReadColor32(value, out, reader);
    } else if constexpr (IsRef<V>::value) {
        reader.Reference(value, [target = &out](SceneObject* object, Component* component, std::string& problem) {
            return AssignRef(*target, object, component, problem);
        });
        return true;
    } else if constexpr (std::is_same_v<V, BoundEvent>) {
        return ReadBoundEvent(value, out, reader);
    } else if constexpr (IsSharedAsset<V>::value) {
        // An asset: null or "" for none, a resource name ("Settings/DefaultOutline") for a shared one,
        // or an object with the fields of an asset of its own.
        using A = std::remove_const_t<typename V::element_type>;
        if (value.IsNull() || (value.IsString() && value.AsString().empty())) {
            out.reset();
            return true;
        }
        if (value.IsString()) {
            // Files with a loader of their own (identifiers, say) and asset types that are not records.
            if constexpr (std::is_base_of_v<ResourceAsset, A>)
                if (ResourceAssets::HasLoader(value.AsString()) || !IsRegisteredStruct(typeid(A)))
                    return ReadResourceAsset(value.AsString(), out, reader);
            auto make = []() -> std::shared_ptr<void> { return std::make_shared<A>(); };
            auto asset = std::static_pointer_cast<A>(LoadSharedAsset(typeid(A), value.AsString(), make, reader));
            if (!asset) return false;
            out = std::move(asset);
            return true;
        }
        if (!value.IsObject()) {
            reader.WrongKind("an asset name or an object", value);
            return false;
        }
        auto asset = std::make_shared<A>();
        if (!ReadStruct(typeid(A), asset.get(), value, reader)) return false;
        out = std::move(asset);
        return true;
    } else if constexpr (IsOptional<V>::value) {
        // Absent stays empty, so a caller can tell a missing section from one left at its defaults.
        if (value.IsNull()) {
            out.reset();
            return true;
        }
        typename V::value_type v{};
        if (!ReadValue(value, v, reader)) return false;
        out = std::move(v);
        return true;
    } else if constexpr (IsList<V>::value) {
        using E = typename V::value_type;
        if (!value.IsArray()) {
            reader.WrongKind("a list", value);
            return false;
        }
        const auto& items = value.AsArray();
        // Sized before any element is read: references keep the address of their element until the
        // file is resolved. A bad element stays default so indices keep matching the data.
        out.clear();
        out.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            FieldReader::Nested nested(reader, i);
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                if (ReadBool(items[i], b, reader)) out[i] = b;
            } else {
                ReadValue(items[i], out[i], reader);
            }
        }
        return true;
    } else {
        static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>,
                      "a scene field is a bool, number, enum, string, vector, quaternion, colour, Ref, "
                      "std::vector or std::optional of those, or a struct registered with RegisterStruct");
        return ReadStruct(typeid(V), &out, value, reader);
    }
}

}  // namespace SceneFields
}  // namespace Engine
