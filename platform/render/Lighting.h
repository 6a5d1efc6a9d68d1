#pragma once

#include "platform/core/Color.h"

namespace Engine::Render {

// Light that reaches every surface from all sides, on top of the scene's lights.
class Lighting {
public:
    static Color ambientColor();
    static void SetAmbientColor(const Color& color);
    static void Reset();
    // The tint of a light of this colour temperature (kelvin), white at about 6600 K.
    static Color ColorOfTemperature(float kelvin);
};

}  // namespace Engine::Render
