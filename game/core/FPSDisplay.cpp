/*
 * Shows a frame rate averaged over intervals. Update adds each frame's rate to accum and counts it
 * in frames; the MeasureIntervals routine divides the two, sets the text and colour and empties
 * both for the next interval; OnImmediateGui draws the last values.
 */
#include "game/core/FPSDisplay.h"

#include "platform/core/FloatMath.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/render/Screen.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Number.h"

namespace Tollmere {

void FPSDisplay::Start() { StartRoutine(MeasureIntervals()); }

void FPSDisplay::Update() {
    // The real-time rate of this frame; a paused frame adds 0 / 0, which the display shows as NaN.
    accum += Engine::Time::timeScale() / Engine::Time::deltaTime();
    frames += 1;
}

Engine::Routine FPSDisplay::MeasureIntervals() {
    while (true) {
        fps = accum / static_cast<float>(frames);
        // Clamp keeps the digit count within 0 to 10: nbDecimal 1 gives the format F1, and -3
        // gives F0.
        sFPS = Engine::Number::ToString(fps, "F" + std::to_string(Engine::FloatMath::Clamp(nbDecimal, 0, 10)),
                                        Engine::CultureInfo::CurrentCulture());
        if (fps >= 30)
            color = Engine::Color::green();
        else if (fps > 10)
            color = Engine::Color::red();
        else
            color = Engine::Color::yellow();
        accum = 0;
        frames = 0;
        co_await Engine::Tasks::WaitScaledSeconds(frequency);
    }
}

void FPSDisplay::OnImmediateGui() {
    using Engine::UI::ImmediateGui;
    // The optional holds its own copy of the label style, so the changes below stay out of the
    // skin.
    if (!style) {
        style = ImmediateGui::skin().label;
        style->textColor = Engine::Color::white();
        style->alignment = Engine::UI::GuiTextAlignment::MiddleCenter;
        style->fontSize = 25;
    }
    ImmediateGui::SetTint(updateColor ? color : Engine::Color::white());
    // The returned rectangle is kept for the next pass, so a dragged window stays where it was
    // moved.
    startRect = ImmediateGui::Window(0, startRect, [this](int) { DrawWindowContent(); });
}

void FPSDisplay::DrawWindowContent() {
    using Engine::UI::ImmediateGui;
    ImmediateGui::Label({0, 0, startRect.width, startRect.height}, sFPS, *style);
    if (allowDrag)
        ImmediateGui::DragWindow({0, 0, static_cast<float>(Engine::Render::Screen::width()),
                                  static_cast<float>(Engine::Render::Screen::height())});
}

}  // namespace Tollmere
