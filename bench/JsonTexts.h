#pragma once

// The texts the JSON benchmarks read and write, made once per run.

#include <fstream>
#include <iterator>
#include <string>

namespace Bench {

// Sections of ad units, logger categories and asset lists, as the SDK's configuration has them.
inline std::string MakeConfigurationText(std::size_t targetBytes) {
    std::string text =
        "{\"diagnostics\":{\"throwExceptions\":true},\"servicesFacade\":{\"initializeCoreAutomatically\":\"true\"}";
    for (int section = 0; text.size() < targetBytes; ++section) {
        const std::string n = std::to_string(section);
        text += ",\"module" + n + "\":{\"enabled\":" + (section % 2 ? "true" : "false") +
                ",\"retryDelay\":" + std::to_string(section % 17) + "." + std::to_string(section % 10) +
                "e-1,\"name\":\"Module \\\"" + n +
                "\\\" caf\\u00e9\",\"url\":\"https:\\/\\/example.invalid\\/config\\/" + n + "\",\"units\":[";
        for (int unit = 0; unit < 8; ++unit) {
            if (unit) text += ',';
            text += "{\"id\":\"unit_" + n + "_" + std::to_string(unit) +
                    "\",\"weight\":" + std::to_string(unit * 13 + section) + ",\"floor\":-" + std::to_string(unit) +
                    ".25,\"tags\":[\"a\",\"b\",null],\"nested\":{\"depth\":{\"level\":" + std::to_string(unit) + "}}}";
        }
        text += "]}";
    }
    return text + "}";
}

inline const std::string& GeneratedText() {
    static const std::string text = MakeConfigurationText(1 << 20);
    return text;
}

// The shipped SDK configuration, repeated as the elements of one array until it reaches 1 MB.
inline const std::string& ShippedText() {
    static const std::string text = [] {
        std::ifstream file(std::string(TOLLMERE_SOURCE_DIR) + "/data/Core/config.json", std::ios::binary);
        const std::string one((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::string all = "[";
        while (all.size() < (1u << 20)) {
            if (all.size() > 1) all += ',';
            all += one;
        }
        return all + "]";
    }();
    return text;
}

}  // namespace Bench
