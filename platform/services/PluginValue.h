#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Engine::Services {

// A value of the dictionaries the outside services' plugins hand out, read from JSON: null, boolean,
// integer, number, text, list or dictionary.
class PluginValue {
public:
    using List = std::vector<PluginValue>;
    using Dictionary = std::map<std::string, PluginValue>;
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Dictionary>;

    PluginValue() = default;
    PluginValue(bool value) : value_(value) {}
    PluginValue(std::int64_t value) : value_(value) {}
    PluginValue(int value) : value_(static_cast<std::int64_t>(value)) {}
    PluginValue(double value) : value_(value) {}
    PluginValue(std::string value) : value_(std::move(value)) {}
    PluginValue(const char* value) : value_(std::string(value)) {}
    PluginValue(List value) : value_(std::move(value)) {}
    PluginValue(Dictionary value) : value_(std::move(value)) {}

    const Storage& value() const { return value_; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&value_);
    }
    // The value as JSON text, except that a string is its plain text.
    std::string ToString() const;
    std::string ToJson() const;

    // A JSON text that must hold an object; anything else is a FormatException.
    static Dictionary ParseObject(const std::string& text);

    bool operator==(const PluginValue& other) const { return value_ == other.value_; }

private:
    Storage value_;
};
using PluginDictionary = PluginValue::Dictionary;

}  // namespace Engine::Services
