#pragma once

#include "studio/fennet/Configuration.h"
#include "studio/fennet/ConfigurationJson.h"

#include <string_view>

namespace Fennet {

// Turns the record read from the file into a Configuration.
class ConfigurationParser {
public:
    // The configuration is replaced at once and filled as far as the record parses; false on a bad
    // timestamp or network, whose error is logged. A bad content object is logged and skipped past.
    static bool Parse(const ConfigurationJson& json, Configuration& configuration);
    static ContentType ParseContentType(const std::optional<std::string>& typeString);
    // Whether Parse would succeed, without logging.
    static bool Parses(const ConfigurationJson& json);

private:
    static bool ParseInto(const ConfigurationJson& json, Configuration& configuration, bool log);
};

}  // namespace Fennet
