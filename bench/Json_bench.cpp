// Reading and writing a 1 MB configuration text with the SDK's own JSON code, beside nlohmann-json on
// the same text (its ordered form, which keeps member order as the SDK's trees do).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "sdk/foundation/JsonParser.h"

#include <string>

namespace {

// Sections of ad units, logger categories and asset lists, as the SDK's configuration has them.
std::string MakeConfigurationText(std::size_t targetBytes) {
    std::string text = "{\"diagnostics\":{\"throwExceptions\":true},\"servicesFacade\":{\"initializeCoreAutomatically\":\"true\"}";
    for (int section = 0; text.size() < targetBytes; ++section) {
        const std::string n = std::to_string(section);
        text += ",\"module" + n + "\":{\"enabled\":" + (section % 2 ? "true" : "false") + ",\"retryDelay\":" +
                std::to_string(section % 17) + "." + std::to_string(section % 10) + "e-1,\"name\":\"Module \\\"" + n +
                "\\\" caf\\u00e9\",\"url\":\"https:\\/\\/example.invalid\\/config\\/" + n + "\",\"units\":[";
        for (int unit = 0; unit < 8; ++unit) {
            if (unit) text += ',';
            text += "{\"id\":\"unit_" + n + "_" + std::to_string(unit) + "\",\"weight\":" + std::to_string(unit * 13 + section) +
                    ",\"floor\":-" + std::to_string(unit) + ".25,\"tags\":[\"a\",\"b\",null],\"nested\":{\"depth\":{\"level\":" +
                    std::to_string(unit) + "}}}";
        }
        text += "]}";
    }
    return text + "}";
}

const std::string& Text() {
    static const std::string text = MakeConfigurationText(1 << 20);
    return text;
}

void SdkParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Vantorin::JsonParser::ParseJsonToPropertyTree(Text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(SdkParse)->Unit(benchmark::kMillisecond);

void SdkWrite(benchmark::State& state) {
    const auto tree = Vantorin::JsonParser::ParseJsonToPropertyTree(Text());
    for (auto _ : state) benchmark::DoNotOptimize(Vantorin::JsonParser::GetJsonFromPropertyTree(*tree));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(SdkWrite)->Unit(benchmark::kMillisecond);

void NlohmannParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(Text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);

void NlohmannWrite(benchmark::State& state) {
    const auto document = nlohmann::ordered_json::parse(Text());
    for (auto _ : state) benchmark::DoNotOptimize(document.dump());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(NlohmannWrite)->Unit(benchmark::kMillisecond);

}  // namespace
