/*
 * Converts colours between float and 8-bit channels, and blends and prints them.
 */
#include "platform/core/Color.h"

#include <ostream>

namespace Engine {
namespace {
// Clamping comes first so the cast stays in range: 1.5 gives 255 and -0.2 gives 0.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(FloatMath::Round(FloatMath::Clamp01(v) * 255.0f)); }
}  // namespace

Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(const Color32& x, const Color32& y, float t) {
    t = FloatMath::Clamp01(t);
    // The difference is taken as int, so a falling channel goes negative instead of wrapping. The
    // cast drops the fraction: 0 to 255 at 0.5 gives 127.
    auto mix = [t](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(p + static_cast<float>(q - p) * t);
    };
    return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace Engine
