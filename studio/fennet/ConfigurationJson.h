#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Fennet {

// The configuration file as read, every scalar as its text; absent keys stay absent.
struct NetworkJson {
    std::optional<std::string> network_id, type_id, network_iid, type_iid, weight;
};

struct ContentJson {
    std::optional<std::string> name, type, file, validto, limit, url, metats, filets;
};

struct MetaJson {
    std::optional<std::string> key, value;
};

struct ConfigurationJson {
    std::optional<std::string> app_id, config_ts, adn_ts, cdn_ts, meta_ts;
    std::optional<std::vector<NetworkJson>> networks;
    std::optional<std::vector<ContentJson>> content;
    std::optional<std::vector<MetaJson>> meta;
};

// The engine's JSON reader for the file: false with the reader's message when the text is not a
// configuration object. String fields also take JSON numbers, as their text.
bool ReadConfigurationJson(std::string_view text, ConfigurationJson& out, std::string& error);
// The record written back as indented JSON, for the log.
std::string WriteConfigurationJson(const ConfigurationJson& record);

}  // namespace Fennet
