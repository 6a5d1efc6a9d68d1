/*
 * Turns a sequence into one line of text for logs, choosing each element's text form at compile
 * time. ToLog walks the range and calls TextForm, which passes to TextFormOf; that tests the type
 * branch by branch and goes back through TextForm for whatever a pointer or optional holds. The
 * first matching branch wins, so their order is part of the behaviour.
 */
#pragma once

#include "platform/runtime/Number.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace VorlGames::VorlMisc {

namespace Detail {
// Declared ahead because TextFormOf calls it for held values, while its body calls TextFormOf.
template <class T>
std::string TextForm(const T& value);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
std::string TextFormOf(const T& value) {
    using U = std::remove_cvref_t<T>;
    // Must precede the pointer branch, or a const char* would be dereferenced and give only its
    // first character.
    if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<U, bool>) {
        // bool and char are arithmetic types too, so both are taken out before the number branch.
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<U, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_arithmetic_v<U>) {
        return Engine::Number::ToString(value);
    } else if constexpr (std::is_pointer_v<U>) {
        return value ? TextForm(*value) : std::string();
    } else if constexpr (requires {
                             value.get();
                             typename U::element_type;
                         }) {
        // Needs both get() and element_type, as std::shared_ptr and std::unique_ptr have.
        return value ? TextForm(*value) : std::string();
    } else if constexpr (IsOptional<U>::value) {
        return value ? TextForm(*value) : std::string();
    } else if constexpr (requires {
                             { value.ToString() } -> std::convertible_to<std::string>;
                         }) {
        return std::string(value.ToString());
    } else if constexpr (requires {
                             { ToString(value) } -> std::convertible_to<std::string>;
                         }) {
        return std::string(ToString(value));
    } else if constexpr (requires {
                             { value.name() } -> std::convertible_to<std::string>;
                         }) {
        return std::string(value.name());
    } else {
        // The condition depends on U, so it fails only when an element type reaches this branch.
        static_assert(std::is_same_v<U, void>, "ToLog needs a text form of the element type");
        return {};
    }
}

template <class T>
std::string TextForm(const T& value) {
    return TextFormOf(value);
}
}  // namespace Detail

struct IEnumerableExtensions {
    // The elements' text forms joined with the separator; an absent element gives empty text.
    template <class Range>
    static std::string ToLog(const Range& sequence, std::string_view separator) {
        std::string text;
        bool first = true;
        for (const auto& item : sequence) {
            // The separator goes in even beside empty text: 1, null, 3 with "," gives "1,,3".
            if (!first) text += separator;
            first = false;
            text += Detail::TextForm(item);
        }
        return text;
    }
};

}  // namespace VorlGames::VorlMisc
