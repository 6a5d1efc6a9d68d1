// Building and writing one interstitial bid request, as a provider does at every prepare: the request
// from the device and the options, then its JSON text.
#include <benchmark/benchmark.h>

#include "platform/core/Application.h"
#include "platform/render/Screen.h"
#include "sdk/ads/OpenRtbRequests.h"
#include "sdk/ads/OpenRtbTypes.h"
#include "sdk/foundation/json/Json.h"

#include <string>

namespace {

void BuildAndWriteInterstitialRequest(benchmark::State& state) {
    Vantorin::Advertisements::OpenRtb::RegisterOpenRtbTypes();
    Engine::Application::SetPlatform(Engine::DevicePlatform::Android);
    Engine::Render::Screen::SetResolution(1080, 2400);
    Engine::Render::Screen::SetDpi(420);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto request = Vantorin::Advertisements::OpenRtb::FullscreenBidRequestFactory::Create(
            "0f8fad5b-d9cb-469f-a165-70867728950e", "38400000-8cf0-11bd-b23e-10b96e40000d", true,
            "bidding_interstitial", 0.25f, "USD", 0, "interstitial", false);
        const std::string text = Vantorin::Json::SerializeToString(*request);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BuildAndWriteInterstitialRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
