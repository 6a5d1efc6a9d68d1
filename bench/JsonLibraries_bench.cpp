// The SDK's JSON reader and writer beside nlohmann-json (its ordered form, which keeps member order as
// the SDK's trees do) and RapidJSON, on the shipped configuration repeated to 1 MB and on the generated
// 1 MB configuration. Each read builds and frees the whole document, as a caller's would.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/JsonTexts.h"
#include "sdk/foundation/json/JsonParser.h"

#include <string>

namespace {

const std::string& TextOf(const benchmark::State& state) {
    return state.range(0) == 0 ? Bench::ShippedText() : Bench::GeneratedText();
}

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "shipped config x N" : "generated config");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TextOf(state).size()));
}

void SdkRead(benchmark::State& state) {
    const std::string& text = TextOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(Vantorin::JsonParser::ParseJsonToPropertyTree(text));
    Label(state);
}

void SdkWrite(benchmark::State& state) {
    const auto tree = Vantorin::JsonParser::ParseJsonToPropertyTree(TextOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(Vantorin::JsonParser::GetJsonFromPropertyTree(*tree));
    Label(state);
}

void NlohmannRead(benchmark::State& state) {
    const std::string& text = TextOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    Label(state);
}

void NlohmannWrite(benchmark::State& state) {
    const auto document = nlohmann::ordered_json::parse(TextOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(document.dump());
    Label(state);
}

void RapidRead(benchmark::State& state) {
    const std::string& text = TextOf(state);
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    Label(state);
}

void RapidWrite(benchmark::State& state) {
    rapidjson::Document document;
    document.Parse(TextOf(state).data(), TextOf(state).size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    Label(state);
}

// 0: the shipped configuration repeated; 1: the generated one.
BENCHMARK(SdkRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SdkWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
