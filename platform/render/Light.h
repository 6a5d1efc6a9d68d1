#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"

namespace Engine::Render {

enum class LightType { Directional, Point, Spot };

// A light as state. With useColorTemperature the colour is tinted by the temperature in kelvin.
class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float colorTemperature = 6570.0f;
    bool useColorTemperature = false;
    float range = 10.0f;
    float spotAngle = 30.0f;
};

}  // namespace Engine::Render
