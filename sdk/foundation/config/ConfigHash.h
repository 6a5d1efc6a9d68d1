#pragma once

#include <string>

namespace Vantorin::Data::Config {

// The MD5 digest of the shipped configuration text, written by the build (cmake/WriteConfigHash.cmake)
// and registered under the full name "Vantorin.Data.Config.ConfigHash".
class ConfigHash {
public:
    static const char* const HashValue;
};

// How the registration carries the static text field.
struct ConfigHashValueAttribute {
    std::string HashValue;
};

}  // namespace Vantorin::Data::Config
