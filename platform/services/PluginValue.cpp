/*
 * Converts between JSON text and the plugin value type by way of the nlohmann library, which stays
 * hidden in this source file. Parsing builds a library document first and then copies it
 * recursively into values; writing goes the opposite way. Library parse errors leave as
 * FormatException, so callers need not know the library.
 */
#include "platform/services/PluginValue.h"

#include "platform/runtime/Exceptions.h"

#include <nlohmann/json.hpp>

namespace Engine::Services {

namespace {

using Json = nlohmann::json;

PluginValue FromJson(const Json& json) {
    switch (json.type()) {
        case Json::value_t::boolean: return PluginValue(json.get<bool>());
        case Json::value_t::number_integer: return PluginValue(json.get<std::int64_t>());
        // The parser stores non-negative integers as unsigned, so 3 arrives here and -3 in the
        // case above. Both must end as the same alternative, or a parsed 1 would not equal
        // PluginValue(1).
        case Json::value_t::number_unsigned: return PluginValue(static_cast<std::int64_t>(json.get<std::uint64_t>()));
        case Json::value_t::number_float: return PluginValue(json.get<double>());
        case Json::value_t::string: return PluginValue(json.get<std::string>());
        case Json::value_t::array: {
            PluginValue::List list;
            for (const auto& item : json) list.push_back(FromJson(item));
            return PluginValue(std::move(list));
        }
        case Json::value_t::object: {
            PluginDictionary dictionary;
            for (const auto& [key, item] : json.items()) dictionary[key] = FromJson(item);
            return PluginValue(std::move(dictionary));
        }
        // JSON null lands here and becomes the empty value.
        default: return PluginValue();
    }
}

Json AsJson(const PluginValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, PluginValue::List>) {
                Json list = Json::array();
                for (const auto& item : v) list.push_back(AsJson(item));
                return list;
            } else if constexpr (std::is_same_v<T, PluginDictionary>) {
                Json object = Json::object();
                for (const auto& [key, item] : v) object[key] = AsJson(item);
                return object;
            } else {
                // Boolean, integer, number and text convert directly into JSON.
                return v;
            }
        },
        value.value());
}

}  // namespace

std::string PluginValue::ToString() const {
    // Text is returned bare: x here, but "x" with its quotes from ToJson.
    if (const auto* text = As<std::string>()) return *text;
    return ToJson();
}

std::string PluginValue::ToJson() const { return AsJson(*this).dump(); }

PluginDictionary PluginValue::ParseObject(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        throw FormatException(std::string("Not a JSON text: ") + e.what());
    }
    if (!json.is_object()) throw FormatException("Not a JSON object: " + text);
    // The object check above guarantees that the dictionary alternative is held, so the pointer is
    // not null.
    return *FromJson(json).As<PluginDictionary>();
}

}  // namespace Engine::Services
