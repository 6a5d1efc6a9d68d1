/*
 * Builds the console's controls and carries their changes to the output panel. Most controls write
 * to the line config shared with the console and then call RecomputeFilters, UpdateColors or
 * RefreshItems to make the change visible. Callbacks hold this panel and the console weakly, so an
 * event that comes after either is gone skips it. FillContent has to find the service first, since
 * the other methods reach the console through it.
 */
#include "sdk/tester/overlay/ConsoleFoldout.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/tester/overlay/FilterSubFoldout.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/TesterGUIService.h"

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using namespace ElementFactoryExtensions;

// Null when the overlay service is gone or has no console, so callers check the result on each
// use.
std::shared_ptr<OutputPanel> ConsoleFoldout::Console() const {
    const auto overlay = service.lock();
    return overlay ? overlay->Console() : nullptr;
}

void ConsoleFoldout::FillContent(IElementFactory& factory) {
    foldout = factory.Foldout();
    service = Core::GetService<TesterGUIService>();
    const auto console = Console();
    if (!console) {
        factory.LogResult("The console is not running.");
        return;
    }
    const auto lineConfig = console->SharedLineConfig();
    const std::weak_ptr<ConsoleFoldout> weak = weak_from_this();
    const std::weak_ptr<OutputPanel> weakConsole = console;
    const auto status = [weakConsole](const std::string& message) {
        if (auto alive = weakConsole.lock()) alive->DisplayStatusViaService(message);
    };

    AddToggle(factory, "Show console", console->IsVisible(), [weakConsole](bool visible) {
        if (auto alive = weakConsole.lock()) alive->SetIsVisible(visible);
    });
    AddButton(factory, "Clear", [weakConsole, status] {
        if (auto alive = weakConsole.lock()) alive->Clear();
        status("Cleared console");
    });
    AddButton(factory, "Clear half of messages", [weakConsole, status] {
        const auto alive = weakConsole.lock();
        // A console that is gone also takes the second branch, but status then drops the message,
        // as it locks the same pointer.
        status(alive && alive->ClearHalf() ? "Cleared half of messages" : "Not enough messages");
    });
    AddButton(factory, "Copy to clipboard", [weakConsole, status] {
        if (auto alive = weakConsole.lock()) alive->CopyToClipboard();
        status("Copied Console to Clipboard");
    });
    AddToggle(factory, "Auto scroll", true, [weakConsole](bool on) {
        if (auto alive = weakConsole.lock()) alive->autoScroll = on;
    });

    // The config's current value seeds the parameter, and the value the parameter ends up with is
    // written back, so config, parameter and toggle start out equal.
    const auto lineNumbers = std::make_shared<BoolParam>("Line numbers", lineConfig->lineNumbers);
    lineConfig->lineNumbers = lineNumbers->Value();
    factory.Add(factory.GetToggle(
        "Line numbers", "lineNumbers",
        [weak, lineConfig, lineNumbers](bool on) {
            lineConfig->lineNumbers = on;
            lineNumbers->SetValue(on);
            if (auto self = weak.lock()) self->RecomputeFilters();
        },
        lineNumbers->Value()));

    const auto caseToggle = factory.GetToggle(
        "Case insensitive", "filterCase",
        [weak, lineConfig](bool on) {
            lineConfig->caseInsensitive = on;
            if (auto self = weak.lock()) self->RecomputeFilters();
        },
        false);
    // Read from the toggle rather than assumed to be the false passed in, so the config agrees
    // with what the toggle shows.
    lineConfig->caseInsensitive = caseToggle->value();
    factory.Add(caseToggle);
    AddToggle(factory, "Exclude (invert)", false, [weak, lineConfig](bool on) {
        lineConfig->invertFilter = on;
        if (auto self = weak.lock()) self->RecomputeFilters();
    });

    colorSection_ = std::make_shared<ColorSubFilter>(factory, lineConfig);
    colorSection_->onChanged = [weak] {
        if (auto self = weak.lock()) self->UpdateColors();
    };
    // Run once by hand to bring the config in line with the section's starting state. It must
    // follow the assignment of colorSection_, without which it returns early.
    UpdateColors();
    factory.Add(colorSection_->GetVisualElement());

    auto textSection = std::make_shared<StringFilter>(factory, lineConfig, "Text match");
    textSection->onChanged = [weak] {
        if (auto self = weak.lock()) self->RecomputeFilters();
    };
    // Replaces the list, so that filling again does not keep collecting texts from the sections of
    // an earlier fill.
    textSections_ = {textSection};
    factory.Add(textSection->GetVisualElement());

    AddZoomControls(factory);

    // Applies the starting filters once all the sections exist.
    RecomputeFilters();
    console->Refresh();
}

// Needs a live console, which it uses without a check; FillContent calls it only after making sure
// there is one.
void ConsoleFoldout::AddZoomControls(IElementFactory& factory) {
    const auto console = Console();
    const auto lineConfig = console->SharedLineConfig();
    const std::weak_ptr<OutputPanel> weakConsole = console;
    const auto zoom = AddSubFactory(factory, "Substring zoom");

    AddToggle(*zoom, "Enabled", false, [weakConsole, lineConfig](bool on) {
        lineConfig->useMessageZoom = on;
        if (auto alive = weakConsole.lock()) alive->RefreshItems();
    });
    const auto zoomFrom = std::make_shared<FloatParam>("zoomFrom", static_cast<float>(lineConfig->zoomStart));
    const auto zoomTo = std::make_shared<FloatParam>("zoomTo", static_cast<float>(lineConfig->zoomLength));
    lineConfig->zoomStart = static_cast<int>(zoomFrom->Value());
    lineConfig->zoomLength = static_cast<int>(zoomTo->Value());

    const auto start = AddSlider(*zoom, "\u3016    Start", 0, 160, zoomFrom->Value(),
                                 [weakConsole, lineConfig, zoomFrom](float value) {
                                     // The cast drops the fraction, and the parameter is given the
                                     // truncated number too: 42.9 is kept as 42 in both.
                                     lineConfig->zoomStart = static_cast<int>(value);
                                     zoomFrom->SetValue(static_cast<float>(lineConfig->zoomStart));
                                     if (auto alive = weakConsole.lock()) alive->RefreshItems();
                                 });
    const std::weak_ptr<UI::SliderElement> weakStart = start;
    const auto length = AddSlider(*zoom, "       Len    \u3017", 20, 300, zoomTo->Value());
    const std::weak_ptr<UI::SliderElement> weakLength = length;
    // Attached after the slider is made because the handler needs the slider itself, held weakly
    // so that its own handler does not keep it alive.
    length->valueChanged.Add(
        [weakConsole, lineConfig, zoomTo, weakStart, weakLength](const UI::ValueChange<float>& change) {
            const auto startSlider = weakStart.lock();
            const auto lengthSlider = weakLength.lock();
            // The window never closes below ten characters: the slider springs back, which arrives as a new change.
            if (startSlider && lengthSlider && change.newValue < startSlider->value() + 10) {
                // With the start at 50, dragging to 55 sets the slider to 60. This call stores
                // nothing; the change to 60 passes the test and is the one stored.
                lengthSlider->SetValue(startSlider->value() + 10);
                return;
            }
            lineConfig->zoomLength = static_cast<int>(change.newValue);
            zoomTo->SetValue(static_cast<float>(lineConfig->zoomLength));
            if (auto alive = weakConsole.lock()) alive->RefreshItems();
        });
}

// Gathers the texts of the enabled sections into one list for the console. The frame shows only
// while that list has entries, and the refresh comes last so that the lines are redrawn under the
// new filters.
void ConsoleFoldout::RecomputeFilters() {
    const auto console = Console();
    if (!console) return;
    std::vector<std::string> filters;
    for (const auto& section : textSections_) {
        if (!section->Enabled()) continue;
        for (const std::string& text : section->CurrentFilter()) filters.push_back(text);
    }
    console->SetFrameVisible(!filters.empty());
    console->SetFilters(filters, console->LineConfig().invertFilter);
    console->RefreshItems();
}

void ConsoleFoldout::UpdateColors() {
    const auto console = Console();
    if (!console || !colorSection_) return;
    // Colouring needs both the section switched on and at least one filter in it.
    console->LineConfig().enableColorFiltering = colorSection_->Enabled() && !colorSection_->CurrentFilter().empty();
    console->RefreshItems();
}

}  // namespace Vantorin::TesterGUI
