// Reading and writing a 1 MB configuration text with the SDK's own JSON code, beside nlohmann-json on
// the same text (its ordered form, which keeps member order as the SDK's trees do).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "bench/JsonTexts.h"
#include "sdk/foundation/json/JsonParser.h"

#include <string>

namespace {

const std::string& Text() { return Bench::GeneratedText(); }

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
