/*
 * Connects a freshly opened overlay tree to the service, the stored preferences and the panels.
 * The constructor looks elements up by name, restores the two sliders from preferences, puts the
 * console in place and then calls BindPanels, which makes one FoldoutFactory per panel. Panels are
 * filled through the static FillContent, either at once or at the first expansion, depending on
 * the configured moment. Handlers are wired before a remembered section is expanded, because that
 * expansion is what triggers a deferred fill.
 */
#include "sdk/tester/overlay/DocumentBinding.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/input/EventSystem.h"
#include "platform/runtime/Number.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentComponent.h"
#include "platform/ui/ElementScheduler.h"
#include "platform/ui/ScrollView.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/overlay/ConsoleFoldout.h"
#include "sdk/tester/overlay/ElementFactory.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using Styles::UIObjectNames;
using Styles::UIStyles;
using Configuration::FillContentMoment;

namespace {

// A function-local static, so the clock override is shared by the whole process and exists from
// its first use. An empty function means there is no override.
std::function<double()>& FillClock() {
    static std::function<double()> clock;
    return clock;
}

double NowMs() {
    if (FillClock()) return FillClock()();
    using namespace std::chrono;
    // The steady clock cannot jump when the system time is changed, so the difference between two
    // readings is a real duration.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Gives null both when the name is missing and when the element is of another type, so callers
// treat the two alike. The pointer shares ownership with the tree through SharedFromThis.
template <class T>
std::shared_ptr<T> Named(UI::VisualElement& root, const char* name) {
    auto* found = root.FindByName(name);
    auto* typed = found ? dynamic_cast<T*>(found) : nullptr;
    return typed ? std::static_pointer_cast<T>(typed->SharedFromThis()) : nullptr;
}

// For elements the overlay cannot do without: a missing name throws, and the message says which
// one. The element's type is not checked.
UI::VisualElement& Required(UI::VisualElement& root, const char* name) {
    auto* found = root.FindByName(name);
    if (!found) throw std::runtime_error(std::string("The overlay's layout has no element \"") + name + "\".");
    return *found;
}

// Our runtime keeps no call stack with an exception: its type stands in for the trace.
std::string TraceOf(const std::exception& error) {
    int status = 0;
    // The demangler allocates its result with malloc, so it has to be released with free, after
    // the text has been copied. On failure the raw type name is used, and free accepts the null
    // pointer.
    char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && demangled ? demangled : typeid(error).name();
    std::free(demangled);
    return text;
}

std::string Invariant(float value) { return ::Engine::Number::ToString(value); }

}  // namespace

void DocumentBinding::SetFillClockForTests(std::function<double()> nowMs) { FillClock() = std::move(nowMs); }

// Runs one panel's fill and keeps a std::exception from reaching the caller, so the other sections
// can still be built. Whatever the panel added before throwing stays, with the error labels below
// it. Exceptions of other types pass through.
void DocumentBinding::FillContent(ITesterGUIFoldout& panel, IElementFactory& factory) {
    static const std::string tag = "[TesterGUI:FillContent]";
    const std::string name = panel.Name();
    const double started = NowMs();
    try {
        panel.FillContent(factory);
    } catch (const std::exception& error) {
        ElementFactoryExtensions::AddLabel(factory, "Exception when filling content:");
        auto message = ElementFactoryExtensions::AddLabel(factory, error.what());
        message->style.color = UIStyles::exceptionColor;
        ElementFactoryExtensions::AddCopiableValue(factory, "Stack Trace", TraceOf(error));
        Log::InfoFormat("{0} Exception while getting foldout content for {1}: {2}", tag, name,
                        std::string(error.what()));
        // A failed fill is not timed: its duration would say nothing about populating the panel.
        return;
    }
    // Rounded down to whole milliseconds before the comparisons: 5.9 becomes 5 and logs nothing, 6
    // gives an info line, 750.9 becomes 750 and is still info, 751 gives a warning.
    const auto took = static_cast<long long>(std::floor(NowMs() - started));
    const std::string time = std::to_string(took) + "ms";
    if (took > 750)
        ::Engine::Debug::LogWarning(tag + " Warning : Foldout '" + name + "' took " + time + " to populate");
    else if (took > 5)
        Log::InfoFormat("{0} Foldout '{1}' took {2} to populate", tag, name, time);
}

DocumentBinding::DocumentBinding(UI::DocumentComponent& document, const std::shared_ptr<TesterGUIService>& service) {
    auto rootElement = document.rootVisualElement();
    if (!rootElement) throw std::runtime_error("The overlay's document has no root element.");
    UI::VisualElement& root = *rootElement;
    const auto node = service->ConfigNode();
    // The handlers below capture this weak pointer and lock it at each call, so wiring them does
    // not extend the service's life.
    std::weak_ptr<TesterGUIService> weakService = service;

    if (auto header = Named<UI::Label>(root, UIObjectNames::AppHeaderLabel)) {
        using App = ::Engine::Application;
        header->text = App::productName() + " " + App::version() + " \n" + App::identifier() + "  ";
    }

    // Called only for its check: a layout without the status bar fails here, before any handler is
    // wired.
    Required(root, UIObjectNames::StatusBar);
    Required(root, UIObjectNames::Background).style.backgroundColor = ::Engine::Color{
        UIStyles::baseBgLuma, UIStyles::baseBgLuma, UIStyles::baseBgLuma, node->displayConfiguration.backgroundOpacity};

    closeButton = Named<UI::ButtonElement>(root, UIObjectNames::CloseButtonName);
    if (!closeButton) throw std::runtime_error("The overlay's layout has no button \"CloseButton\".");
    closeButton->clicked.Add([weakService] {
        if (auto overlay = weakService.lock()) overlay->Hide();
    });

    auto view = Named<UI::VisualElement>(root, UIObjectNames::OutputPanelName);
    auto tools = Named<UI::VisualElement>(root, UIObjectNames::ToolbarPanelName);
    std::weak_ptr<UI::VisualElement> weakView = view, weakTools = tools;

    if (auto split = Named<UI::SliderElement>(root, UIObjectNames::ConsolePosSliderName)) {
        auto stored = std::make_shared<FloatParam>(LayoutScaleKey, static_cast<float>(DefaultLayout));
        // x is the tool column's share in percent and the output view takes the rest: the default
        // 34 gives 34 to the tools and 66 to the view. Either element may be absent from the
        // layout.
        const auto apply = [weakView, weakTools](float x) {
            if (auto v = weakView.lock()) v->style.width = ::Engine::UI::Length::Percent(100 - x);
            if (auto t = weakTools.lock()) t->style.width = ::Engine::UI::Length::Percent(x);
        };
        split->SetRange(static_cast<float>(LayoutScaleRange[0]), static_cast<float>(LayoutScaleRange[1]));
        // Restoring the stored value must not look like a user's change, so it is set without
        // notification. The apply call after the wiring sizes the two columns without saving again
        // or showing a status.
        split->SetValueWithoutNotify(stored->Value());
        split->valueChanged.Add([stored, apply, weakService](const UI::ValueChange<float>& change) {
            stored->SetValue(change.newValue);
            apply(change.newValue);
            if (auto overlay = weakService.lock()) overlay->DisplayStatus("Layout split " + Invariant(change.newValue));
        });
        apply(split->value());
    }

    if (auto scale = Named<UI::SliderElement>(root, UIObjectNames::ScreenScaleSliderName)) {
        // The preference object is shared with the change handler, which keeps it alive after this
        // constructor returns.
        auto stored = std::make_shared<FloatParam>(DPIKey, static_cast<float>(DefaultDPI));
        ::Engine::Ref<UI::DocumentComponent> weakDocument(&document);
        // Does nothing, not even a status message, once the document is gone or while it has no
        // panel settings. The status is shown from here and not from the change handler, so it
        // also appears when the stored value is applied at opening.
        const auto apply = [weakDocument, weakService](float dpi) {
            auto* doc = weakDocument.get();
            if (!doc || !doc->panelSettings) return;
            doc->SetReferenceDpi(dpi);
            if (auto overlay = weakService.lock()) overlay->DisplayStatus("Setting dpi: " + Invariant(dpi));
        };
        scale->SetRange(static_cast<float>(DPIScaleRange[0]), static_cast<float>(DPIScaleRange[1]));
        scale->SetValueWithoutNotify(stored->Value());
        scale->valueChanged.Add([stored, apply](const UI::ValueChange<float>& change) {
            stored->SetValue(change.newValue);
            apply(change.newValue);
        });
        apply(scale->value());
    }

    if (tools) {
        if (view) {
            // The layout's own scroll view gives way to the console's element, and it is removed
            // even when the service has no console.
            if (auto* placeholder = view->FindFirst<UI::ScrollViewElement>()) placeholder->RemoveFromHierarchy();
            const auto& console = service->Console();
            if (console) {
                view->Add(console->GetVisualElement());
                console->SetConsoleContainer(view);
                console->SetIsVisible(node->console.showConsole);
            }
        } else {
            Log::InfoFormat("[{0}] No output element found.", std::string("TesterGUIService"));
        }
        BindPanels(*tools, service);
        if (auto* scroll = tools->FindFirst<UI::ScrollViewElement>()) scroll->horizontalScrollerVisible = false;
    }

    if (auto warning = Named<UI::ButtonElement>(root, UIObjectNames::EventSystemActiveWarning)) {
        std::weak_ptr<UI::ButtonElement> weakWarning = warning;
        warning->style.display = UI::DisplayStyle::None;
        // Polled twice a second because the current event system can change while the overlay is
        // open. The button starts hidden and can appear up to half a second late.
        warning->schedule().Every(500, [weakWarning] {
            if (auto button = weakWarning.lock())
                button->style.display =
                    ::Engine::Input::EventSystem::current() ? UI::DisplayStyle::Flex : UI::DisplayStyle::None;
        });
        // Disables the event system that is current at the click, which need not be the one that
        // made the button appear. The button hides at once, and the next poll shows it again if an
        // event system is still current.
        warning->clicked.Add([weakWarning] {
            if (auto* active = ::Engine::Input::EventSystem::current()) {
                active->SetEnabled(false);
                Log::InfoFormat("[TesterGUI] Disabled the event system on \"{0}\".", active->sceneObject().name());
            }
            if (auto button = weakWarning.lock()) button->style.display = UI::DisplayStyle::None;
        });
    }
}

// Builds a section for each of the service's foldouts, in the service's order, and fills it at the
// configured moment. Without a scroll view the sections go straight into the tool column. Earlier
// content is cleared first.
void DocumentBinding::BindPanels(UI::VisualElement& tools, const std::shared_ptr<TesterGUIService>& service) {
    // The sections go into the tool column's scroll view when it has one.
    UI::VisualElement* column = tools.FindFirst<UI::ScrollViewElement>();
    if (!column) column = &tools;
    column->Clear();
    auto lastExpanded = std::make_shared<StringParam>(FoldoutPrefKey, std::optional<std::string>(std::string()));
    // Read once, before any section can expand, since every expansion overwrites the stored name.
    // An empty string means that no section is remembered.
    const std::string remembered = lastExpanded->Value().value_or("");
    const auto moment = service->ConfigNode()->generalConfiguration.fillContentMoment;

    for (const auto& panel : service->Foldouts()) {
        auto section = std::make_shared<FoldoutFactory>(*panel);
        // This list owns the factories. The handlers hold them weakly, so a deferred fill can run
        // only while this binding lives.
        sections_.push_back(section);
        auto foldout = section->Foldout();
        std::weak_ptr<ITesterGUIFoldout> weakPanel = panel;
        std::weak_ptr<FoldoutFactory> weakSection = section;
        const std::string name = panel->Name();
        foldout->valueChanged.Add([lastExpanded, name](const UI::ValueChange<bool>& change) {
            // Collapsing stores nothing, so the name of the last expanded section stays remembered
            // even after it is closed.
            if (change.newValue) lastExpanded->SetValue(name);
        });
        if (moment == FillContentMoment::OnFoldoutFirstExpanded) {
            // The handler has to know its own token to unsubscribe, but the token exists only once
            // Add has returned. Both therefore share this cell, which holds 0 until then.
            auto token = std::make_shared<::Engine::EventToken>(0);
            std::weak_ptr<UI::FoldoutElement> weakFoldout = foldout;
            *token = foldout->valueChanged.Add(
                [weakPanel, weakSection, weakFoldout, token](const UI::ValueChange<bool>& change) {
                    // A collapse leaves the subscription in place. The first expansion removes it
                    // before filling, so later expansions do not add the content a second time.
                    if (!change.newValue) return;
                    if (auto f = weakFoldout.lock()) f->valueChanged.Remove(*token);
                    auto target = weakPanel.lock();
                    auto factory = weakSection.lock();
                    if (target && factory) FillContent(*target, *factory);
                });
        }
        if (auto console = std::dynamic_pointer_cast<ConsoleFoldout>(panel))
            if (service->Console()) service->Console()->SetConsoleFoldout(console);
        column->Add(foldout);
        if (moment == FillContentMoment::OnTesterGUIOpened) FillContent(*panel, *section);
        // Kept last: the section is in the column and its handlers are wired, so this expansion
        // also starts a deferred fill. If two panels share the remembered name, both expand.
        if (!remembered.empty() && name == remembered) foldout->SetValue(true);
    }
}

}  // namespace Vantorin::TesterGUI
