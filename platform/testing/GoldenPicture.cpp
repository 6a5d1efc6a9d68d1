/*
 * Compares a rendered texture pixel by pixel with a PNG kept in the source tree and returns the
 * verdict as a GoogleTest result. With the update variable set, the same call writes the stored
 * picture and returns before any comparison. Otherwise three checks follow in order: the stored
 * file must decode, the sizes must agree, and the share of differing pixels must stay within the
 * limit. A failed check fills the problem text and falls through to one shared ending that saves
 * the pictures.
 */
#include "platform/testing/GoldenPicture.h"

#include "platform/core/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Engine::Testing {
namespace {

// A stored picture matches when no channel of more than kAllowedShare of the pixels differs by more
// than kChannelTolerance: room for a Mesa point release's rounding, none for a moved or recoloured
// object. TOLLMERE_UPDATE_GOLDEN=1 writes the pictures instead of comparing; a failing comparison
// writes the actual picture and a difference picture into golden-failures/ of the working folder.
constexpr int kChannelTolerance = 6;
// A share of all pixels, so the limit grows with the picture: of 200x100 = 20000 pixels, 100 may
// differ and 101 fail.
constexpr double kAllowedShare = 0.005;

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(TOLLMERE_SOURCE_DIR) / "platform" / "window" / "golden" / (name + ".png");
}

}  // namespace

::testing::AssertionResult MatchesGolden(const Engine::Render::Texture2D& actual, const std::string& name) {
    const char* update = std::getenv("TOLLMERE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(GoldenPath(name).parent_path());
        if (!actual.WritePNG(GoldenPath(name))) return ::testing::AssertionFailure() << "could not write " << name;
        return ::testing::AssertionSuccess() << "regenerated";
    }
    // A file that cannot be opened leaves the byte vector empty, so a missing picture is left to
    // the LoadImage check below.
    std::ifstream file(GoldenPath(name), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Engine::Render::Texture2D golden(1, 1);
    std::string problem;
    int differing = 0;
    Engine::Render::Texture2D diff(actual.width(), actual.height(), Engine::Render::TextureFormat::RGBA32, 1);
    if (!golden.LoadImage(bytes)) {
        problem = "no golden picture " + name + ".png (run with TOLLMERE_UPDATE_GOLDEN=1 to make it)";
    } else if (golden.width() != actual.width() || golden.height() != actual.height()) {
        problem = "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", golden " +
                  std::to_string(golden.width()) + "x" + std::to_string(golden.height());
    } else {
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                Engine::Color32 a = actual.GetPixel(x, y), g = golden.GetPixel(x, y);
                // The largest of the three colour differences decides for the pixel; alpha takes
                // no part.
                int worst = std::max({std::abs(a.r - g.r), std::abs(a.g - g.g), std::abs(a.b - g.b)});
                bool off = worst > kChannelTolerance;
                differing += off;
                // Multiplied by four so that faint differences show: 10 becomes 40. From 64 on the
                // product passes 255, and without the cap the cast would wrap 256 to 0.
                auto d = static_cast<std::uint8_t>(std::min(255, worst * 4));
                diff.SetPixel(x, y, off ? Engine::Color32(255, d, 0, 255) : Engine::Color32(d, d, d, 255));
            }
        }
        const double share = static_cast<double>(differing) / (actual.width() * actual.height());
        if (share <= kAllowedShare) return ::testing::AssertionSuccess();
        problem = std::to_string(differing) + " pixels differ from " + name + ".png";
    }
    const std::filesystem::path out = std::filesystem::current_path() / "golden-failures";
    std::filesystem::create_directories(out);
    actual.WritePNG(out / (name + ".actual.png"));
    // The count is still zero when the stored picture did not load or had another size, so no
    // empty difference picture is written then.
    if (differing > 0) diff.WritePNG(out / (name + ".diff.png"));
    return ::testing::AssertionFailure() << problem << "; the actual picture is in "
                                         << (out / (name + ".actual.png")).string();
}

}  // namespace Engine::Testing
