#pragma once

#include <string_view>

namespace Fennet::Utils {

// The SDK's log lines, prefixed with the SDK's tag; each severity has its own switch.
class Logger {
public:
    static bool EnableInfos;
    static bool EnableErrors;

    static void Info(std::string_view message);
    static void Error(std::string_view message);
};

}  // namespace Fennet::Utils
