#pragma once

#include "sdk/crosspromo/codecs/testing/GifBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::CrossPromo::Codecs::Testing {

// The colours most fixtures use: index 0 is black (the transparent index where one is set), then red,
// green and blue.
inline const std::vector<Rgb> BasicColors{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// Sixteen distinct colours, for images whose rows must be told apart.
std::vector<Rgb> SixteenColors();

struct GifFixture {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The test files of the decoder, whole, malformed and cut; fuzz/corpus/gif holds the same bytes as the
// fuzz target's seed corpus (file name: the fixture's name plus ".gif").
std::vector<GifFixture> GifFixtures();
// One of them by name; throws std::out_of_range for an unknown name.
std::vector<std::uint8_t> GifFixtureBytes(std::string_view name);
// The 60-frame 128 x 128 animation the benchmark decodes: a moving pattern of 64 colours.
std::vector<std::uint8_t> BenchmarkAnimation();

}  // namespace Vantorin::CrossPromo::Codecs::Testing
