/*
 * Converts the text fields of ConfigurationJson into the typed Configuration. Parse and Parses
 * share ParseInto; the second fills a throwaway object with logging off, so a text can be tested
 * before it is used or saved. Faults have three grades: a bad timestamp or network id fails the
 * whole parse, a bad weight drops one network, and a bad number in a content entry leaves the
 * entry in place with defaults.
 */
#include "studio/fennet/ConfigurationParser.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "studio/fennet/Logger.h"

#include <cmath>
#include <limits>

namespace Fennet {
namespace {
using Utils::Logger;

const std::string& Required(const std::optional<std::string>& text) {
    // Turns an absent field into an exception, so the callers' catch blocks treat it like
    // unreadable text.
    if (!text) throw Engine::ArgumentException("Value cannot be null. (Parameter 's')");
    return *text;
}

template <class T>
T ParseInteger(const std::optional<std::string>& text) {
    return Engine::Number::Parse<T>(Required(text), Engine::NumberStyles::Integer,
                                    Engine::CultureInfo::InvariantCulture());
}

// The file is the server's, so its decimals never follow the device's culture, and a group separator
// would turn "1,5" into fifteen. A weight the pickers cannot sum (not finite, negative, or beyond what
// single precision holds) is no weight at all.
std::optional<double> ReadWeight(const std::optional<std::string>& text) {
    double weight = 0;
    if (!text ||
        !Engine::Number::TryParse(*text, Engine::NumberStyles::Float, Engine::CultureInfo::InvariantCulture(), weight))
        return std::nullopt;
    // isfinite is needed because NaN would slip past both comparisons. 0 is accepted; -1 and 1e39
    // are not, the single-precision limit being about 3.4e38.
    if (!std::isfinite(weight) || weight < 0 || weight > std::numeric_limits<float>::max()) return std::nullopt;
    return weight;
}
}  // namespace

bool ConfigurationParser::Parse(const ConfigurationJson& json, Configuration& configuration) {
    return ParseInto(json, configuration, true);
}

bool ConfigurationParser::Parses(const ConfigurationJson& json) {
    Configuration configuration;
    return ParseInto(json, configuration, false);
}

bool ConfigurationParser::ParseInto(const ConfigurationJson& json, Configuration& configuration, bool log) {
    // Nothing from an earlier parse survives. After a false result the object may hold the fields
    // read before the failure.
    configuration = Configuration{};
    configuration.ApplicationKey = json.app_id;

    try {
        // All four timestamps are required: an absent one throws and ends the parse.
        configuration.ConfigurationTimestamp = ParseInteger<std::int64_t>(json.config_ts);
        configuration.AdsNetworksTimestamp = ParseInteger<std::int64_t>(json.adn_ts);
        configuration.ContentTimestamp = ParseInteger<std::int64_t>(json.cdn_ts);
        configuration.MetadataTimestamp = ParseInteger<std::int64_t>(json.meta_ts);
    } catch (const std::exception& e) {
        if (log) Logger::Error(Engine::Format("timestamps parser error: {0}", e.what()));
        return false;
    }

    try {
        std::vector<AdsNetworkInfo> networks;
        if (json.networks)
            for (const NetworkJson& n : *json.networks) {
                AdsNetworkInfo info;
                // An unreadable id throws and fails the whole configuration, unlike a bad weight
                // below, which costs just this network.
                info.Id = ParseInteger<std::int32_t>(n.network_id);
                info.TypeId = ParseInteger<std::int32_t>(n.type_id);
                info.NetworkName = n.network_iid.value_or("");
                info.TypeName = n.type_iid.value_or("");
                const auto weight = ReadWeight(n.weight);
                if (!weight) {
                    if (log)
                        Logger::Error(Engine::Format(
                            "ads network {0} is not used: its weight '{1}' is not a finite number of at least 0",
                            info.NetworkName, n.weight.value_or("")));
                    continue;
                }
                info.Weight = *weight;
                networks.push_back(std::move(info));
            }
        // A list that was given but lost all its entries is a failure: three networks with weight
        // -1 fail, while [] or no list at all passes.
        if (json.networks && !json.networks->empty() && networks.empty())
            throw Engine::FormatException("the configuration has no usable ads network");
        // AdsNetworks and, further down, Metadata are set even when their lists were absent;
        // Content then stays absent.
        configuration.AdsNetworks = std::move(networks);
    } catch (const std::exception& e) {
        if (log) Logger::Error(Engine::Format("ads network parser error: {0}", e.what()));
        return false;
    }

    if (json.content) {
        std::vector<ContentEntry> content;
        for (const ContentJson& c : *json.content) {
            // Added before its numbers are read, so a bad number does not remove the entry.
            ContentEntry& entry = content.emplace_back();
            entry.Name = c.name.value_or("");
            entry.Type = ParseContentType(c.type);
            entry.FilePath = c.file.value_or("");
            entry.Url = c.url.value_or("");
            try {
                // The fields are read in order and a throw skips the rest: with an unreadable
                // limit, ValidTo is set but Limit, MetaTimestamp and FileTimestamp keep 0.
                if (c.validto) entry.ValidTo = ParseInteger<std::int64_t>(c.validto);
                if (c.limit) entry.Limit = ParseInteger<std::int32_t>(c.limit);
                if (c.metats) entry.MetaTimestamp = ParseInteger<std::int64_t>(c.metats);
                if (c.filets) entry.FileTimestamp = ParseInteger<std::int64_t>(c.filets);
            } catch (const std::exception& e) {
                if (log) Logger::Error(std::string("content parse error: ") + e.what());
            }
        }
        configuration.Content = std::move(content);
    }

    std::vector<MetadataEntry> metadata;
    if (json.meta)
        for (const MetaJson& m : *json.meta) metadata.push_back({m.key.value_or(""), m.value.value_or("")});
    configuration.Metadata = std::move(metadata);
    return true;
}

ContentType ConfigurationParser::ParseContentType(const std::optional<std::string>& typeString) {
    if (!typeString) return ContentType::Unknown;
    // The match is exact and case-sensitive: "Image" gives Unknown.
    if (*typeString == "image") return ContentType::Image;
    if (*typeString == "gif") return ContentType::Gif;
    if (*typeString == "video") return ContentType::Video;
    return ContentType::Unknown;
}

}  // namespace Fennet
