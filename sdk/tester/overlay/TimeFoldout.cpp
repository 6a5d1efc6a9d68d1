/*
 * Builds controls that change the engine's time scale and target frame rate while the app runs.
 * Each handler writes to the engine and then brings labels or sliders in line with what was set.
 * The handlers hold those elements weakly, so they neither keep a closed panel alive nor touch a
 * destroyed one.
 */
#include "sdk/tester/overlay/TimeFoldout.h"

#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/runtime/Number.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/tester/overlay/TesterGUIService.h"

#include <cmath>

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
namespace UI = ::Engine::UI;
using ::Engine::Time;

std::shared_ptr<UI::SliderElement> TimeFoldout::AddTargetFrameRateSlider(IElementFactory& factory,
                                                                         std::function<void(int)> applied) {
    // The handler needs the slider, which exists only once AddSlider has returned, so it captures
    // this shared cell and the cell is filled afterwards. The pointer inside is weak because the
    // slider owns the handler, and a strong one would form a cycle.
    auto rateSlider = std::make_shared<std::weak_ptr<UI::SliderElement>>();
    auto slider =
        AddSlider(factory, "Target Frame Rate", 5, 60, 60, [rateSlider, applied = std::move(applied)](float value) {
            ::Engine::Application::SetTargetFrameRate(static_cast<int>(std::trunc(value)));
            // Reads the target back from the engine, so the slider and label show what took
            // effect: 37.6 is cut to 37. Setting the slider without notifying keeps this handler
            // from calling itself.
            const int rate = ::Engine::Application::targetFrameRate();
            if (auto held = rateSlider->lock()) held->SetValueWithoutNotify(static_cast<float>(rate));
            if (applied) applied(rate);
            if (auto service = Core::GetService<TesterGUIService>(); service && service->IsVisible())
                service->DisplayStatus("Set target frame rate = " + std::to_string(rate) + " ");
        });
    *rateSlider = slider;
    return slider;
}

void TimeFoldout::FillContent(IElementFactory& factory) {
    auto scaleLabel = AddLabel(factory, "Time scale:");
    std::weak_ptr<UI::Label> weakScaleLabel = scaleLabel;
    auto scaleSlider = AddSlider(factory, "Time Scale:", 0, 2, Time::timeScale(), [weakScaleLabel](float value) {
        Time::SetTimeScale(value);
        if (auto label = weakScaleLabel.lock())
            label->text = "Time scale: " + ::Engine::Number::ToString(Time::timeScale());
    });

    auto rateLabel = AddLabel(factory, "Target Frame Rate");
    std::weak_ptr<UI::Label> weakRateLabel = rateLabel;
    AddTargetFrameRateSlider(factory, [weakRateLabel](int rate) {
        if (auto label = weakRateLabel.lock()) label->text = "Target Frame Rate =" + std::to_string(rate);
    });

    std::weak_ptr<UI::SliderElement> weakScaleSlider = scaleSlider;
    // The factory is captured by reference and used only while FillContent runs. The button's own
    // handler outlives that, so it takes just the weak slider and the scale. The preset of 4 goes
    // beyond the slider's upper end of 2.
    const auto preset = [&factory, weakScaleSlider](const std::string& text, float scale) {
        AddButton(factory, text, [weakScaleSlider, scale] {
            Time::SetTimeScale(scale);
            if (auto slider = weakScaleSlider.lock()) slider->SetValueWithoutNotify(scale);
        });
    };
    preset("Freeze time", 0);
    preset("Normal time", 1);
    preset("Time Scale=0.25", 0.25f);
    preset("Time Scale=2", 2);
    preset("Time Scale=4", 4);
}

}  // namespace Vantorin::TesterGUI::Foldouts
