/*
 * Holds one ambient colour for the whole program and turns kelvin into a tint by a logarithm and
 * power curve.
 */
#include "platform/render/Lighting.h"

#include <algorithm>
#include <cmath>

namespace Engine::Render {
namespace {
constexpr Color kDefaultAmbient{0.32f, 0.34f, 0.38f, 1.0f};
Color ambient = kDefaultAmbient;
}  // namespace

Color Lighting::ambientColor() { return ambient; }
void Lighting::SetAmbientColor(const Color& color) { ambient = color; }
void Lighting::Reset() { ambient = kDefaultAmbient; }

// A fit of the black-body colours, good to a few percent from 1000 K to 40000 K.
Color Lighting::ColorOfTemperature(float kelvin) {
    // In hundreds of kelvin: 6600 K gives t = 66, hence red 255, green about 255.6 (clamped to
    // 255) and blue about 252.5.
    const double t = std::clamp(static_cast<double>(kelvin), 1000.0, 40000.0) / 100.0;
    double r, g, b;
    if (t <= 66.0) {
        r = 255.0;
        g = 99.4708025861 * std::log(t) - 161.1195681661;
        // Up to 1900 K blue is 0, which also keeps the logarithm away from t = 10.
        b = t <= 19.0 ? 0.0 : 138.5177312231 * std::log(t - 10.0) - 305.0447927307;
    } else {
        r = 329.698727446 * std::pow(t - 60.0, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60.0, -0.0755148492);
        b = 255.0;
    }
    auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 255.0) / 255.0); };
    return {unit(r), unit(g), unit(b), 1.0f};
}

}  // namespace Engine::Render
