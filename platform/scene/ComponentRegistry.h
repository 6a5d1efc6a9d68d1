#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/scene/FieldInspection.h"
#include "platform/scene/FieldReader.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

namespace SceneFields {
// One data field of a registered type: reads a value into the member of `owner` (a T*).
struct FieldInfo {
    std::string name;
    std::function<void(void* owner, const SceneValue& value, FieldReader& reader)> read;
};
// An operation without arguments that bound events in data may call by name.
struct OperationInfo {
    std::string name;
    std::function<void(void* owner)> call;
};
}  // namespace SceneFields

// The fields of T that data files may set, named once. Members of a base class count too.
//
//   ComponentRegistry::Register<Mover>("Mover", [](auto& f) {
//       f.Field("speed", &Mover::speed).Field("target", &Mover::target);
//   });
//
// A field's kind follows from its C++ type: bool, integers, floats, enums, std::string (also for asset
// references by resource name), Vector2/3/4, Quaternion (Euler degrees in data), Color, Color32, Ref<T>
// to a SceneObject, Transform or component of the same file, structs registered with RegisterStruct,
// std::shared_ptr to such a struct (a shared asset by resource name, or inline), and std::vector or
// std::optional of any of these.
template <class T>
class FieldList {
public:
    template <class V, class C>
    FieldList& Field(std::string_view name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
        fields_.push_back({std::string(name), [member](void* owner, const SceneValue& value, FieldReader& reader) {
                               SceneFields::ReadValue(value, static_cast<T*>(owner)->*member, reader);
                           }});
        inspected_.push_back(SceneFields::InspectField<T>(name, member, std::nullopt));
        return *this;
    }
    // The same, for a number meant to stay in range (tools offer that range).
    template <class V, class C>
    FieldList& Field(std::string_view name, V C::*member, SceneFields::FieldRange range) {
        Field(name, member);
        inspected_.back().range = range;
        return *this;
    }
    // A public method without arguments that tools may offer to call. The engine base's own routine
    // control is never listed.
    template <class C>
    FieldList& Method(std::string_view name, void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>, "the method belongs to another type");
        if constexpr (std::is_base_of_v<SceneBehaviour, T>) {
            using Own = void (T::*)();
            if (static_cast<Own>(method) == static_cast<Own>(&SceneBehaviour::StopAllRoutines)) return *this;
        }
        methods_.push_back({std::string(name), [method](void* owner) { (static_cast<T*>(owner)->*method)(); }});
        return *this;
    }
    // A field read by its own code, for members the kinds above do not cover (an object behind a
    // pointer, say): read(T&, value, reader).
    template <class F>
    FieldList& Custom(std::string_view name, F read) {
        fields_.push_back({std::string(name), [read](void* owner, const SceneValue& value, FieldReader& reader) {
                               read(*static_cast<T*>(owner), value, reader);
                           }});
        return *this;
    }
    // An operation that bound events (BoundEvent) may call: a member function without arguments.
    template <class C, class R>
    FieldList& Operation(std::string_view name, R (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>, "the operation belongs to another type");
        operations_.push_back({std::string(name), [method](void* owner) { (static_cast<T*>(owner)->*method)(); }});
        return *this;
    }

    // A value set through a setter (a component that keeps its state private). Not for references,
    // which resolve after the whole file is built.
    template <class V, class C>
    FieldList& Property(std::string_view name, void (C::*setter)(V)) {
        static_assert(std::is_base_of_v<C, T>, "the setter belongs to another type");
        using Value = std::remove_cvref_t<V>;
        static_assert(!SceneFields::IsRef<Value>::value, "a reference field needs a member");
        fields_.push_back({std::string(name), [setter](void* owner, const SceneValue& value, FieldReader& reader) {
                               Value v{};
                               if (SceneFields::ReadValue(value, v, reader)) (static_cast<T*>(owner)->*setter)(v);
                           }});
        return *this;
    }

private:
    friend class ComponentRegistry;
    std::vector<SceneFields::FieldInfo> fields_;
    std::vector<SceneFields::OperationInfo> operations_;
    std::vector<SceneFields::InspectedField> inspected_;
    std::vector<SceneFields::MethodInfo> methods_;
};

// Component types, data structs and enums by the names data files use. Each module registers its
// types once at start-up (a RegisterSceneTypes() function the app calls); registering a type again
// replaces its fields. Private members can be registered from a static member function of the type.
// Main thread only.
class ComponentRegistry {
public:
    template <class T>
    static void Register(std::string_view typeName) {
        Register<T>(typeName, [](FieldList<T>&) {});
    }
    template <class T, class Declare>
    static void Register(std::string_view typeName, Declare&& declare) {
        static_assert(std::is_base_of_v<Component, T>, "Register takes a component type");
        static_assert(!std::is_base_of_v<Transform, T>, "the Transform is set through an object's 'transform'");
        static_assert(std::is_default_constructible_v<T>, "a component built from data needs a default constructor");
        FieldList<T> fields;
        declare(fields);
        ComponentType type{std::string(typeName),
                           typeid(T),
                           [](SceneObject& go) -> Component& { return go.AddComponent<T>(); },
                           [](Component& c) -> void* { return static_cast<T*>(&c); },
                           std::move(fields.fields_),
                           std::move(fields.operations_),
                           std::move(fields.inspected_),
                           std::move(fields.methods_)};
        AddComponentType(std::move(type));
    }

    // A Transform subclass that object entries may ask for: "transform": {"type": "RectTransform", ...}.
    // Its fields sit beside "position", "rotation" and "scale".
    template <class T, class Declare>
    static void RegisterTransform(std::string_view typeName, Declare&& declare) {
        static_assert(std::is_base_of_v<Transform, T> && std::is_default_constructible_v<T>);
        FieldList<T> fields;
        declare(fields);
        AddTransformType(TransformType{
            std::string(typeName), typeid(T), []() -> std::unique_ptr<Transform> { return std::make_unique<T>(); },
            [](Transform& t) -> void* { return dynamic_cast<T*>(&t); }, std::move(fields.fields_)});
    }

    // A plain struct read from a data object (a row of a level table, say).
    template <class S, class Declare>
    static void RegisterStruct(std::string_view typeName, Declare&& declare) {
        static_assert(std::is_class_v<S> && std::is_default_constructible_v<S>);
        FieldList<S> fields;
        declare(fields);
        AddStructType(std::string(typeName), typeid(S), std::move(fields.fields_));
    }

    // Names of an enum's values; data may give a name or the integer.
    template <class E>
    static void RegisterEnum(std::string_view typeName, std::initializer_list<std::pair<std::string_view, E>> values) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, std::int64_t>> named;
        for (const auto& [name, value] : values)
            named.emplace_back(std::string(name),
                               static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value)));
        AddEnumType(std::string(typeName), typeid(E), std::move(named));
    }

    static bool HasComponent(std::string_view typeName);

    // ---- for the loader ----
    struct ComponentType {
        std::string name;
        std::type_index type;
        Component& (*create)(SceneObject&);
        void* (*owner)(Component&);  // the component as the T* its fields expect
        std::vector<SceneFields::FieldInfo> fields;
        std::vector<SceneFields::OperationInfo> operations;
        // Member fields in registration order, and the methods tools may call.
        std::vector<SceneFields::InspectedField> inspectedFields;
        std::vector<SceneFields::MethodInfo> methods;
        const SceneFields::FieldInfo* FindField(std::string_view field) const;
        const SceneFields::OperationInfo* FindOperation(std::string_view operation) const;
    };
    struct TransformType {
        std::string name;
        std::type_index type;
        std::unique_ptr<Transform> (*create)();
        void* (*owner)(Transform&);  // null when the transform is not of this type
        std::vector<SceneFields::FieldInfo> fields;
        const SceneFields::FieldInfo* FindField(std::string_view field) const;
    };
    struct StructType {
        std::string name;
        std::vector<SceneFields::FieldInfo> fields;
        const SceneFields::FieldInfo* FindField(std::string_view field) const;
    };
    struct EnumType {
        std::string name;
        std::vector<std::pair<std::string, std::int64_t>> values;
    };
    // Null when not registered. Pointers stay valid until the type is registered again.
    static const ComponentType* FindComponent(std::string_view typeName);
    // The registration of exactly this C++ type (not of a base).
    static const ComponentType* FindComponent(std::type_index type);
    static const TransformType* FindTransform(std::string_view typeName);
    static const StructType* FindStruct(std::type_index type);
    static const EnumType* FindEnum(std::type_index type);
    // The registered name of a component, struct or enum type; empty when it has none.
    static std::string NameOf(std::type_index type);

private:
    static void AddComponentType(ComponentType type);
    static void AddTransformType(TransformType type);
    static void AddStructType(std::string name, std::type_index type, std::vector<SceneFields::FieldInfo> fields);
    static void AddEnumType(std::string name, std::type_index type,
                            std::vector<std::pair<std::string, std::int64_t>> values);
};

}  // namespace Engine
