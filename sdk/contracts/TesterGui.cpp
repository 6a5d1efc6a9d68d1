/*
 * Builds tester-panel controls and places them in one call: the factory makes the object, a helper
 * adds its visual part to the factory's content or to a given target, and the caller gets the
 * object back to work with. Repeating work runs on the content's own scheduler and can be held
 * back while a foldout between it and the outermost factory is closed. A separate function
 * registers the panel's interface types by name.
 */
#include "sdk/contracts/TesterGui.h"

#include "platform/ui/ElementScheduler.h"

namespace Vantorin::TesterGUI {

// ---- branch ----

FoldoutBranch::FoldoutBranch(const IElementFactory& factory) {
    // Goes from the factory itself up to the one without a parent. The chain is read once, so a
    // parent that changes later is not noticed.
    for (const IElementFactory* at = &factory; at; at = at->ParentFactory()) contents_.push_back(at->Content());
}

bool FoldoutBranch::IsExpanded() const {
    // Every level has to be open, because an open foldout inside a closed one is still hidden.
    // With an open inner and a closed outer foldout the first round passes and the second returns
    // false. Content that has been destroyed, or that is not a foldout, counts as closed.
    for (const auto& weak : contents_) {
        const auto content = weak.lock();
        const auto* foldout = dynamic_cast<const ::Engine::UI::FoldoutElement*>(content.get());
        if (!foldout || !foldout->value()) return false;
    }
    return !contents_.empty();
}

void RegisterTesterGuiInterfaceTypes() {
    ::Engine::TypeRegistry::Instance().RegisterAssembly(
        TesterGuiInterfaceAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
            // The names are written out by hand, so renaming a C++ type does not change the name
            // it is registered under.
            unit.Interface<ITesterGUIFoldout>("Vantorin.TesterGUI.ITesterGUIFoldout");
            unit.Interface<IStartOnTesterGUIServiceInitialize>("Vantorin.TesterGUI.IStartOnTesterGUIServiceInitialize");
            unit.Interface<ICustomParameter>("Vantorin.TesterGUI.ICustomParameter");
        });
}

}  // namespace Vantorin::TesterGUI

namespace Vantorin::TesterGUI::ElementFactoryExtensions {

namespace {
// Adds what was made to the factory's content and returns the made object rather than its visual
// part, so the caller keeps the interface for later updates, such as a progress bar's. The pointer
// must not be null where a visual part or content is asked of it.
template <class W>
std::shared_ptr<W> Placed(IElementFactory& factory, std::shared_ptr<W> made) {
    // Decided at compile time from the declared type W, not from the object behind the pointer.
    // Wrappers are asked for their visual element and factories for their content; everything else
    // is taken to be an element itself.
    if constexpr (std::is_base_of_v<Elements::IGetVisualElement, W> || std::is_base_of_v<Foldouts::ILogFoldout, W>)
        factory.Add(made->GetVisualElement());
    else if constexpr (std::is_base_of_v<IElementFactory, W>)
        factory.Add(made->Content());
    else
        factory.Add(made);
    return made;
}
// The same for an explicit target: the factory only makes the object, and nothing here adds it to
// the factory's own content. There is no branch for factories, as none of the callers below makes
// one.
template <class W>
std::shared_ptr<W> PlacedIn(VisualElement& target, std::shared_ptr<W> made) {
    if constexpr (std::is_base_of_v<Elements::IGetVisualElement, W> || std::is_base_of_v<Foldouts::ILogFoldout, W>)
        target.Add(made->GetVisualElement());
    else
        target.Add(made);
    return made;
}
}  // namespace

// Runs at every interval whether or not the foldouts are open; the longer form with true suits
// work that matters only while it can be seen.
void ExecuteEvery(IElementFactory& factory, std::function<void()> toExecute, std::int64_t intervalMs) {
    ExecuteEvery(factory, std::move(toExecute), intervalMs, false);
}

void ExecuteEvery(IElementFactory& factory, std::function<void()> toExecute, std::int64_t intervalMs,
                  bool onlyWhenExpanded) {
    // Without content there is no scheduler to run on, so the request is dropped and the callback
    // never runs.
    const auto content = factory.Content();
    if (!content) return;
    // The step lives in the content's scheduler: it holds the branch weakly, never the factory.
    auto branch = std::make_shared<FoldoutBranch>(factory);
    // The callback is kept in the scheduled step, so whatever it refers to must live as long as
    // the content can still run it. Holding the content strongly in there would make it keep
    // itself alive through its own scheduler.
    content->schedule().Every(intervalMs, [toExecute = std::move(toExecute), branch, onlyWhenExpanded] {
        // A skipped interval is not made up for: with 1000 ms and a foldout closed for five
        // seconds, opening it brings the next regular call, not five at once.
        if (onlyWhenExpanded && !branch->IsExpanded()) return;
        if (toExecute) toExecute();
    });
}

// The functions ending in To are for a caller that lays out its own container; target has to exist
// only during the call.
std::shared_ptr<::Engine::UI::Label> AddLabelTo(IElementFactory& factory, const std::string& text,
                                                VisualElement& target) {
    return PlacedIn(target, factory.GetLabel(text));
}
std::shared_ptr<Elements::IProgressBar> AddProgressBarTo(IElementFactory& factory, const std::string& text,
                                                         VisualElement& target) {
    return PlacedIn(target, factory.GetProgressBar(text));
}
std::shared_ptr<::Engine::UI::ButtonElement> AddButtonTo(IElementFactory& factory, const std::string& text,
                                                         std::function<void()> callback, VisualElement& target) {
    return PlacedIn(target, factory.GetButton(text, std::move(callback)));
}
std::shared_ptr<Foldouts::ILogFoldout> AddLogFoldoutTo(IElementFactory& factory, const std::string& text,
                                                       VisualElement& target) {
    return PlacedIn(target, factory.GetLogFoldout(text));
}
// Adds the new factory's content here and returns the factory itself, so further Add calls on the
// result fill the new section instead of this one.
std::shared_ptr<IElementFactory> AddSubFactory(IElementFactory& factory, const std::string& name) {
    return Placed(factory, factory.GetSubFactory(name));
}
std::shared_ptr<::Engine::UI::Label> AddLabel(IElementFactory& factory, const std::string& label) {
    return Placed(factory, factory.GetLabel(label));
}
// The callback is moved on to the factory and not called here; what it captures must outlive the
// button's use.
std::shared_ptr<::Engine::UI::ButtonElement> AddButton(IElementFactory& factory, const std::string& label,
                                                       std::function<void()> callback) {
    return Placed(factory, factory.GetButton(label, std::move(callback)));
}
// The two toggle forms take the same values in a different order, and each goes to the factory
// overload with that order.
std::shared_ptr<::Engine::UI::ToggleElement> AddToggle(IElementFactory& factory, const std::string& label,
                                                       std::function<void(bool)> callback, bool defaultValue) {
    return Placed(factory, factory.GetToggle(label, std::move(callback), defaultValue));
}
std::shared_ptr<::Engine::UI::ToggleElement> AddToggle(IElementFactory& factory, const std::string& label,
                                                       bool defaultValue, std::function<void(bool)> callback) {
    return Placed(factory, factory.GetToggle(label, defaultValue, std::move(callback)));
}
// Without an initial value or a change callback, the caller reads the text from the returned field
// when it needs it.
std::shared_ptr<::Engine::UI::TextFieldElement> AddTextField(IElementFactory& factory,
                                                             const std::string& textFieldLabel) {
    return Placed(factory, factory.GetTextField(textFieldLabel));
}
std::shared_ptr<::Engine::UI::TextFieldElement> AddTextField(IElementFactory& factory,
                                                             const std::string& textFieldLabel,
                                                             const std::string& initialValue,
                                                             std::function<void(const std::string&)> onChanged) {
    return Placed(factory, factory.GetTextField(textFieldLabel, initialValue, std::move(onChanged)));
}
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label) {
    return Placed(factory, factory.GetSlider(label));
}
// The single number is the starting value, not a limit; the range is left to the factory. The
// forms with three numbers take low, high and then the start, so 0, 10, 5 means a range of 0 to 10
// starting at 5.
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label,
                                                       float defaultValue, std::function<void(float)> callback) {
    return Placed(factory, factory.GetSlider(label, defaultValue, std::move(callback)));
}
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label,
                                                       float lowValue, float highValue, float defaultValue) {
    return Placed(factory, factory.GetSlider(label, lowValue, highValue, defaultValue));
}
std::shared_ptr<::Engine::UI::SliderElement> AddSlider(IElementFactory& factory, const std::string& label,
                                                       float lowValue, float highValue, float defaultValue,
                                                       std::function<void(float)> callback) {
    return Placed(factory, factory.GetSlider(label, lowValue, highValue, defaultValue, std::move(callback)));
}
std::shared_ptr<::Engine::UI::DropdownElement> AddDropdownField(IElementFactory& factory, const std::string& label,
                                                                std::function<void(const std::string&)> callback,
                                                                std::vector<std::string> choices) {
    return Placed(factory, factory.GetDropdownField(label, std::move(callback), std::move(choices)));
}
// The start choice is given by its text here and by its position in the next form. A literal 0
// selects the position form, since an int matches it exactly.
std::shared_ptr<::Engine::UI::DropdownElement> AddDropdownField(IElementFactory& factory, const std::string& label,
                                                                std::function<void(const std::string&)> callback,
                                                                std::vector<std::string> choices,
                                                                const std::string& defaultValue) {
    return Placed(factory, factory.GetDropdownField(label, std::move(callback), std::move(choices), defaultValue));
}
std::shared_ptr<::Engine::UI::DropdownElement> AddDropdownField(IElementFactory& factory, const std::string& label,
                                                                std::function<void(const std::string&)> callback,
                                                                std::vector<std::string> choices,
                                                                int defaultValueIndex) {
    return Placed(factory, factory.GetDropdownField(label, std::move(callback), std::move(choices), defaultValueIndex));
}
std::shared_ptr<::Engine::UI::FoldoutElement> AddSubFoldout(IElementFactory& factory, const std::string& name) {
    return Placed(factory, factory.GetSubFoldout(name));
}
// The callback goes to the factory with the name, and nothing is confirmed by this call; the
// result is the foldout that was placed.
std::shared_ptr<::Engine::UI::FoldoutElement> AddConfirmation(IElementFactory& factory, const std::string& foldoutName,
                                                              std::function<void()> confirmed) {
    return Placed(factory, factory.GetConfirmation(foldoutName, std::move(confirmed)));
}
// An absent value is passed on as absent, not turned into empty text, so the factory can tell the
// two apart.
Element AddCopiableValue(IElementFactory& factory, const std::string& label, const std::optional<std::string>& value) {
    return Placed(factory, factory.GetCopiableValue(label, value));
}
Element AddValueLabel(IElementFactory& factory, const std::string& label, const std::optional<std::string>& value,
                      bool copyable) {
    return Placed(factory, factory.GetValueLabel(label, value, copyable));
}
// Leaves copying off; use the longer form with true to ask for a copyable label.
Element AddValueLabel(IElementFactory& factory, const std::string& label, const std::optional<std::string>& value) {
    return AddValueLabel(factory, label, value, false);
}
// Returns the status interface instead of the bare element, so the caller can keep it to work with
// the display after placing it.
std::shared_ptr<Elements::IBoolStatusDisplay> AddBoolStatus(IElementFactory& factory, const std::string& name,
                                                            bool value) {
    return Placed(factory, factory.GetBoolStatus(name, value));
}
std::shared_ptr<Elements::IProgressBar> AddProgressBar(IElementFactory& factory, const std::string& name) {
    return Placed(factory, factory.GetProgressBar(name));
}
std::shared_ptr<Foldouts::ILogFoldout> AddLogFoldout(IElementFactory& factory, const std::string& name) {
    return Placed(factory, factory.GetLogFoldout(name));
}
Element AddRoundedBox(IElementFactory& factory) { return Placed(factory, factory.GetRoundedBox()); }
// Returns the row's factory, already placed: elements added through it go into the row, while
// those added through the original factory go beside it.
std::shared_ptr<IElementFactory> AddRow(IElementFactory& factory, const std::string& name) {
    return Placed(factory, factory.GetRow(name));
}
std::shared_ptr<IElementFactory> AddRow(IElementFactory& factory) { return AddRow(factory, std::string()); }

}  // namespace Vantorin::TesterGUI::ElementFactoryExtensions
