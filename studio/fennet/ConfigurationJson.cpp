/*
 * Turns configuration text into ConfigurationJson records and back. The field tables pair JSON
 * keys with struct members, and the same templates walk them for the root object and the three
 * lists, so a new text field needs only its struct member and a table entry. The helpers throw on
 * a wrong shape, and ReadConfigurationJson turns that into false with a message. Whether a text
 * holds a valid number is not checked at this stage.
 */
#include "studio/fennet/ConfigurationJson.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace Fennet {
namespace {
using Json = nlohmann::ordered_json;

// A scalar field: text as it stands, a number as its JSON text, null as absent.
void ReadText(const Json& object, const char* key, std::optional<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    // The number 0.5 becomes the text "0.5", while 1e3 becomes "1000.0", since the library stores
    // it as floating point. Booleans, arrays and objects end the whole read.
    if (it->is_string())
        out = it->get<std::string>();
    else if (it->is_number())
        out = it->dump();
    else
        throw std::runtime_error(std::string("\"") + key + "\" must be a string or a number");
}

// A pointer to member lets one loop reach the optional text fields of whichever record type is
// given.
template <class Record>
using Fields = std::initializer_list<std::pair<const char*, std::optional<std::string> Record::*>>;

// The text fields of each record with their keys, shared by the reader and the writer.
const Fields<ConfigurationJson> RootFields = {{"app_id", &ConfigurationJson::app_id},
                                              {"config_ts", &ConfigurationJson::config_ts},
                                              {"adn_ts", &ConfigurationJson::adn_ts},
                                              {"cdn_ts", &ConfigurationJson::cdn_ts},
                                              {"meta_ts", &ConfigurationJson::meta_ts}};
// The order in a table is also the key order of the written JSON, as ordered_json keeps insertion
// order.
const Fields<NetworkJson> NetworkFields = {{"network_id", &NetworkJson::network_id},
                                           {"type_id", &NetworkJson::type_id},
                                           {"network_iid", &NetworkJson::network_iid},
                                           {"type_iid", &NetworkJson::type_iid},
                                           {"weight", &NetworkJson::weight}};
const Fields<ContentJson> ContentFields = {{"name", &ContentJson::name},     {"type", &ContentJson::type},
                                           {"file", &ContentJson::file},     {"validto", &ContentJson::validto},
                                           {"limit", &ContentJson::limit},   {"url", &ContentJson::url},
                                           {"metats", &ContentJson::metats}, {"filets", &ContentJson::filets}};
const Fields<MetaJson> MetaFields = {{"key", &MetaJson::key}, {"value", &MetaJson::value}};

template <class Record>
void ReadFields(const Json& object, Record& record, const Fields<Record>& fields) {
    for (const auto& [key, member] : fields) ReadText(object, key, record.*member);
}

template <class Record>
void PutFields(Json& object, const Record& record, const Fields<Record>& fields) {
    // Absent fields are written as empty strings, so the output does not tell the two apart.
    for (const auto& [key, member] : fields) object[key] = (record.*member).value_or("");
}

template <class Item>
void ReadList(const Json& object, const char* key, std::optional<std::vector<Item>>& out, const Fields<Item>& fields) {
    const auto it = object.find(key);
    // out stays untouched, so a missing or null list remains absent, while [] gives an empty one.
    if (it == object.end() || it->is_null()) return;
    if (!it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" must be an array");
    std::vector<Item> items;
    for (const Json& element : *it) {
        // Checked because find on a non-object finds nothing, which would pass a stray value off
        // as an entry without fields.
        if (!element.is_object()) throw std::runtime_error(std::string("\"") + key + "\" must hold objects");
        Item item;
        ReadFields(element, item, fields);
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

template <class Item>
void PutList(Json& object, const char* key, const std::optional<std::vector<Item>>& items, const Fields<Item>& fields) {
    Json list = Json::array();
    // An absent list is written as [].
    if (items)
        for (const Item& item : *items) {
            Json element = Json::object();
            PutFields(element, item, fields);
            list.push_back(std::move(element));
        }
    object[key] = std::move(list);
}
}  // namespace

bool ReadConfigurationJson(std::string_view text, ConfigurationJson& out, std::string& error) {
    try {
        const Json root = Json::parse(text.begin(), text.end());
        if (!root.is_object()) throw std::runtime_error("the configuration must be a JSON object");
        // Filled aside and moved to out at the end, so a failure halfway leaves the caller's
        // record as it was.
        ConfigurationJson record;
        ReadFields(root, record, RootFields);
        ReadList(root, "networks", record.networks, NetworkFields);
        ReadList(root, "content", record.content, ContentFields);
        ReadList(root, "meta", record.meta, MetaFields);
        out = std::move(record);
        return true;
    } catch (const std::exception& e) {
        // Reached by the library's syntax errors and by the shape errors thrown above; keys that
        // no table names are ignored and raise nothing.
        error = e.what();
        return false;
    }
}

std::string WriteConfigurationJson(const ConfigurationJson& record) {
    Json root = Json::object();
    PutFields(root, record, RootFields);
    PutList(root, "networks", record.networks, NetworkFields);
    PutList(root, "content", record.content, ContentFields);
    PutList(root, "meta", record.meta, MetaFields);
    // Invalid UTF-8 in a field is replaced rather than failing the log line.
    return root.dump(4, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Fennet
