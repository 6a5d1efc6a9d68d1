#pragma once

namespace Engine::Vehicles {

// What a driver asks of a car. One record may be shared by a screen that writes it and the car that
// reads it (CarController::OverrideInputs).
struct CarInputs {
    float throttleInput = 0.0f;  // 0 to 1
    float brakeInput = 0.0f;     // 0 to 1; at a standstill it drives backwards
    float steerInput = 0.0f;     // -1 (left) to 1 (right)
};

}  // namespace Engine::Vehicles
