#pragma once

#include "platform/runtime/Format.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Vantorin::FilteredLogger {

template <class T>
concept HasToString = requires(const T& value) {
    { value.ToString() } -> std::convertible_to<std::string>;
};

// One argument of a deferred format: numbers and text keep their value until the message is built,
// other objects give their text form (ToString()) when the argument is made.
class FormatArg {
public:
    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool value) : value_(value) {}
    FormatArg(char value) : value_(std::string(1, value)) {}
    template <class I>
    requires(std::integral<I> && !std::same_as<I, bool> && !std::same_as<I, char>) FormatArg(I number) {
        if constexpr (std::is_signed_v<I>)
            value_ = static_cast<long long>(number);
        else
            value_ = static_cast<unsigned long long>(number);
    }
    FormatArg(float value) : value_(value) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(const char* text) : value_(text ? std::string(text) : std::string()) {}
    FormatArg(std::string_view text) : value_(std::string(text)) {}
    FormatArg(std::string text) : value_(std::move(text)) {}
    template <class T>
    requires(HasToString<T> && !std::convertible_to<const T&, std::string_view>) FormatArg(const T& object)
        : value_(std::string(object.ToString())) {}

    // The value written with a format item's format string ("F2", "0.##"; empty for the default).
    std::string ToString(std::string_view format = {}) const;
    // The runtime formatter's view of the value; valid while this argument lives.
    ::Engine::FormatArg AsRuntimeArg() const;

private:
    std::variant<std::monostate, bool, long long, unsigned long long, float, double, std::string> value_;
};

// A format and its arguments, packed by the format calls so the text is only built for outputs that
// write it.
struct MessageArgs {
    static constexpr std::int16_t ParametersCount = 32767;

    std::string format;
    FormatArg arg1;
    FormatArg arg2;
    FormatArg arg3;
    std::int16_t argsCount = 0;  // 0: no arguments, 1..3: that many single ones, 32767: parameters
    std::vector<FormatArg> parameters;

    // Formatted in the current culture, as the runtime's composite formatting is.
    std::string GetMessage() const;
};

// Composite formatting: "{index[,alignment][:format]}" with "{{" and "}}" for braces. A placeholder whose
// index has no argument, or that is malformed, is written as it stands.
std::string FormatComposite(std::string_view format, const std::vector<const FormatArg*>& arguments,
                            const ::Engine::CultureInfo& culture = ::Engine::CultureInfo::CurrentCulture());

}  // namespace Vantorin::FilteredLogger
