#pragma once

#include "platform/scene/FieldReader.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

// What tools that look into a live component (the tester overlay's inspector) see of the fields and
// methods a component type registered: the kind of each member field, its declared range, a way to
// write it and to show its value as text, and the methods without arguments a button may call.
namespace Engine::SceneFields {

// The range a number field is meant to move in.
struct FieldRange {
    float min = 0;
    float max = 1;
};

enum class InspectedKind { Float, Integer, Boolean, Other };

struct InspectedField {
    std::string name;
    InspectedKind kind = InspectedKind::Other;
    std::optional<FieldRange> range;
    // Float: the value; Integer: the value truncated.
    std::function<void(void* owner, float value)> writeNumber;
    std::function<bool(const void* owner)> readBool;
    std::function<void(void* owner, bool value)> writeBool;
    // Any kind: the value as text.
    std::function<std::string(const void* owner)> valueText;
};

// A public method without arguments that returns nothing.
struct MethodInfo {
    std::string name;
    std::function<void(void* owner)> call;
};

// The name of a registered enum value of `type`, or empty.
std::string EnumValueName(std::type_index type, std::int64_t value);

template <class V>
std::string ValueText(const V& value) {
    if constexpr (std::is_same_v<V, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_arithmetic_v<V>) {
        // Shortest round-trip form, the same whatever the process locale.
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    } else if constexpr (std::is_enum_v<V>) {
        const auto number = static_cast<std::int64_t>(static_cast<std::underlying_type_t<V>>(value));
        std::string name = EnumValueName(typeid(V), number);
        return name.empty() ? std::to_string(number) : name;
    } else if constexpr (IsRef<V>::value) {
        const auto* target = value.get();
        return target ? target->name() : "null";
    } else if constexpr (requires(std::ostream & out) { out << value; }) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    } else {
        return TypeName(typeid(V));
    }
}

template <class T, class V, class C>
InspectedField InspectField(std::string_view name, V C::*member, std::optional<FieldRange> range) {
    InspectedField field;
    field.name = std::string(name);
    field.range = range;
    field.valueText = [member](const void* owner) { return ValueText(static_cast<const T*>(owner)->*member); };
    if constexpr (std::is_same_v<V, float>) {
        field.kind = InspectedKind::Float;
        field.writeNumber = [member](void* owner, float value) { static_cast<T*>(owner)->*member = value; };
    } else if constexpr (std::is_same_v<V, std::int32_t>) {
        field.kind = InspectedKind::Integer;
        field.writeNumber = [member](void* owner, float value) {
            const float whole = std::trunc(value);
            // A slider far outside the int range must not overflow the conversion.
            if (whole >= -2147483648.0f && whole < 2147483648.0f)
                static_cast<T*>(owner)->*member = static_cast<std::int32_t>(whole);
        };
    } else if constexpr (std::is_same_v<V, bool>) {
        field.kind = InspectedKind::Boolean;
        field.readBool = [member](const void* owner) { return static_cast<const T*>(owner)->*member; };
        field.writeBool = [member](void* owner, bool value) { static_cast<T*>(owner)->*member = value; };
    }
    return field;
}

}  // namespace Engine::SceneFields
