/*
 * Fills the FPS section with controls that act on FpsCounterService and its displayer. The buttons
 * show or hide the graph through the service, while the sliders set opacity and edges directly on
 * the displayer. The four edge sliders use the preference keys the service reads when it shows the
 * graph, and the two position buttons work by moving those sliders.
 */
#include "sdk/tester/overlay/FpsCounterFoldout.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/tester/overlay/FpsCounterService.h"
#include "sdk/tester/overlay/TimeFoldout.h"

#include <array>

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
namespace UI = ::Engine::UI;

void FpsCounterFoldout::FillContent(IElementFactory& factory) {
    const auto service = Core::GetService<FpsCounterService>();
    // The displayer exists only after the service has been initialised, and the code below
    // dereferences it directly.
    if (!service || !service->displayer) {
        AddLabel(factory, "FPS counter service not available.");
        return;
    }
    // Controls hold the service and each other weakly: a section left from an earlier opening does nothing.
    const std::weak_ptr<FpsCounterService> weak = service;
    // Boxes for buttons that do not exist yet: switchTo is copied into both click handlers before
    // either box is filled, and all copies share the boxes. The weak_ptr inside keeps a button
    // from owning itself through its own handler.
    auto showButton = std::make_shared<std::weak_ptr<UI::ButtonElement>>();
    auto hideButton = std::make_shared<std::weak_ptr<UI::ButtonElement>>();
    // Exactly one button is clickable after a switch: switchTo(true) disables Show and enables
    // Hide.
    const auto switchTo = [weak, showButton, hideButton](bool visible) {
        if (auto held = weak.lock()) held->SetVisbile(visible);
        if (auto shown = showButton->lock()) shown->SetEnabled(!visible);
        if (auto hidden = hideButton->lock()) hidden->SetEnabled(visible);
    };
    *showButton = AddButton(factory, "Show Fps Counter", [switchTo] { switchTo(true); });
    auto hide = AddButton(factory, "Hide Fps Counter", [switchTo] { switchTo(false); });
    hide->SetEnabled(false);
    *hideButton = hide;

    auto opacity = factory.GetSlider("Opacity", "fpsOpacity", 0.8f, [weak](float value) {
        if (auto held = weak.lock()) held->displayer->SetOpacity(value);
    });
    // The lower end of 0.2 keeps the slider from reaching zero opacity; the fallback of 0.8 lies
    // inside the range.
    opacity->SetRange(0.2f, 1);
    factory.Add(opacity);

    auto positioning = AddSubFactory(factory, "Positioning");
    // Takes positioning by reference because edge runs only during FillContent. The slider's
    // handler outlives this call, so it copies weak and the setter pointer.
    const auto edge = [&positioning, weak](const std::string& label, const char* key, float fallback,
                                           void (FpsGraphDisplayer::*set)(float)) {
        auto slider = positioning->GetSlider(label, key, fallback, [weak, set](float value) {
            // The raw pointer is needed because shared_ptr has no ->* operator for calling through
            // a member pointer.
            if (auto held = weak.lock()) (held->displayer.get()->*set)(value);
        });
        positioning->Add(slider);
        return slider;
    };
    // The order X start, X end, Y start, Y end is shared with the setters below and with the
    // arrays given to place; changing it in one spot would mix up the edges.
    const std::array<std::shared_ptr<UI::SliderElement>, 4> sliders{
        edge("X Start", FpsCounterService::XStartKey, 0.025f, &FpsGraphDisplayer::SetXStart),
        edge("X End", FpsCounterService::XEndKey, 0.98f, &FpsGraphDisplayer::SetXEnd),
        edge("Y Start", FpsCounterService::YStartKey, 0.01f, &FpsGraphDisplayer::SetYStart),
        edge("Y End", FpsCounterService::YEndKey, 0.12f, &FpsGraphDisplayer::SetYEnd)};
    // Hands the sliders' starting values to the displayer, so the graph agrees with the controls
    // before anyone moves one.
    service->displayer->SetXStart(sliders[0]->value());
    service->displayer->SetXEnd(sliders[1]->value());
    service->displayer->SetYStart(sliders[2]->value());
    service->displayer->SetYEnd(sliders[3]->value());
    std::array<std::weak_ptr<UI::SliderElement>, 4> weakSliders;
    for (std::size_t i = 0; i < sliders.size(); ++i) weakSliders[i] = sliders[i];
    // Writes to the sliders only, which keeps the shown values in step with the chosen position;
    // the graph is reached through their handlers.
    const auto place = [weakSliders](std::array<float, 4> edges) {
        for (std::size_t i = 0; i < edges.size(); ++i)
            if (auto slider = weakSliders[i].lock()) slider->SetValue(edges[i]);
    };
    // Y counts from the top: this band runs from 0.01 to 0.12, the bottom one from 0.86 to 0.95.
    AddButton(*positioning, "Position on top", [place] { place({0.025f, 0.98f, 0.01f, 0.12f}); });
    AddButton(*positioning, "Position on Bottom", [place] { place({0.02f, 0.98f, 0.86f, 0.95f}); });

    TimeFoldout::AddTargetFrameRateSlider(factory, nullptr);
    AddButton(factory, "Place marker", [weak] {
        if (auto held = weak.lock()) held->PlaceFPSMarker("");
    });
}

}  // namespace Vantorin::TesterGUI::Foldouts
