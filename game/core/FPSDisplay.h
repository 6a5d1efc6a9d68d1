#pragma once

#include "platform/core/Color.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Rect.h"
#include "platform/core/Routine.h"
#include "platform/ui/ImmediateGui.h"

#include <optional>
#include <string>

namespace Tollmere {

// Measures the frame rate over intervals of scaled time and keeps the text and tint a small
// draggable window shows.
class FPSDisplay final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Rect startRect{10, 10, 220, 90};
    bool updateColor = true;
    bool allowDrag = true;
    float frequency = 0.5f;
    int nbDecimal = 1;

    float GetFps() const { return fps; }
    const std::string& Text() const { return sFPS; }
    const Engine::Color& CurrentColor() const { return color; }

protected:
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;

private:
    Engine::Routine MeasureIntervals();
    void DrawWindowContent();

    float accum = 0;
    int frames = 0;
    Engine::Color color = Engine::Color::white();
    std::string sFPS;
    std::optional<Engine::UI::GuiStyle> style;  // made on the first pass
    float fps = 0;
};

}  // namespace Tollmere
