#pragma once

#include "platform/runtime/CultureInfo.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

template <class T>
concept FormattableWithCulture = requires(const T& value, std::string_view format, const CultureInfo& culture) {
    { value.ToString(format, culture) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasMemberToString = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasFreeToString = requires(const T& value) {
    { ToString(value) } -> std::convertible_to<std::string>;
};

namespace FormatDetail {
// Outside the class, so that argument-dependent lookup is not hidden by FormatArg::ToString.
template <class T>
std::string CallFreeToString(const T& value) {
    return std::string(ToString(value));
}
}  // namespace FormatDetail

// One argument of a composite format, held by reference for the length of the call.
// Integers, floating point (see Number for how each is written), bool ("True"/"False"), char (the
// character), texts, and any type with ToString(format, culture), ToString() or a free ToString(value)
// found by argument-dependent lookup (how enums give their member names).
class FormatArg {
public:
    template <class T>
    FormatArg(const T& value) {  // NOLINT: implicit by design, built from the argument list
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, bool>) {
            kind_ = Kind::Bool;
            bool_ = value;
        } else if constexpr (std::is_same_v<U, char>) {
            kind_ = Kind::Char;
            char_ = value;
        } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
            kind_ = Kind::Text;
            text_ = value != nullptr ? std::string_view(value) : std::string_view();
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            kind_ = Kind::Text;
            text_ = std::string_view(value);
        } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
            kind_ = Kind::Text;
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            kind_ = Kind::Signed;
            signed_ = value;
            bits_ = sizeof(U) * 8;
        } else if constexpr (std::is_integral_v<U>) {
            kind_ = Kind::Unsigned;
            unsigned_ = value;
            bits_ = sizeof(U) * 8;
        } else if constexpr (std::is_same_v<U, float>) {
            kind_ = Kind::Float;
            float_ = value;
        } else if constexpr (std::is_floating_point_v<U>) {
            kind_ = Kind::Double;
            double_ = static_cast<double>(value);
        } else if constexpr (FormattableWithCulture<U>) {
            Bind(value, [](const void* object, std::string_view format, const CultureInfo& culture) {
                return std::string(static_cast<const U*>(object)->ToString(format, culture));
            });
        } else if constexpr (HasMemberToString<U>) {
            Bind(value, [](const void* object, std::string_view, const CultureInfo&) {
                return std::string(static_cast<const U*>(object)->ToString());
            });
        } else if constexpr (HasFreeToString<U>) {
            Bind(value, [](const void* object, std::string_view, const CultureInfo&) {
                return FormatDetail::CallFreeToString(*static_cast<const U*>(object));
            });
        } else {
            static_assert(HasFreeToString<U>, "a format argument needs a ToString (enums: a free ToString(value))");
        }
    }

    std::string ToString(std::string_view format, const CultureInfo& culture) const;

private:
    enum class Kind : std::uint8_t { Signed, Unsigned, Float, Double, Bool, Char, Text, Object };
    using Writer = std::string (*)(const void*, std::string_view, const CultureInfo&);

    template <class T>
    void Bind(const T& value, Writer writer) {
        kind_ = Kind::Object;
        object_ = &value;
        writer_ = writer;
    }

    Kind kind_ = Kind::Text;
    int bits_ = 64;
    union {
        std::int64_t signed_;
        std::uint64_t unsigned_ = 0;
        float float_;
        double double_;
        bool bool_;
        char char_;
    };
    std::string_view text_;
    const void* object_ = nullptr;
    Writer writer_ = nullptr;
};

// Composite formatting: "{index[,alignment][:format]}" items, "{{" and "}}" for braces. A positive
// alignment pads on the left, a negative one on the right (widths counted in UTF-16 units). Throws
// FormatException for a malformed format or an index beyond the arguments.
std::string FormatComposite(const CultureInfo& culture, std::string_view format, std::span<const FormatArg> args);

// Log lines must never fail on their own format: WriteAsIs copies a malformed item, or one whose
// index has no argument, to the output as it stands and goes on.
enum class FormatErrors { Throw, WriteAsIs };
std::string FormatComposite(const CultureInfo& culture, std::string_view format, std::span<const FormatArg> args,
                            FormatErrors errors);

// Culture-invariant: Format("time: {0:0.00}", 1.234f) -> "time: 1.23".
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatComposite(CultureInfo::InvariantCulture(), format, list);
}

// Under the given culture: Format(CultureInfo::GetCultureInfo("de-DE"), "{0:N0}", 1234567) -> "1.234.567".
template <class... Args>
std::string Format(const CultureInfo& culture, std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatComposite(culture, format, list);
}

}  // namespace Engine
