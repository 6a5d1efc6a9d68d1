/*
 * Builds the standard rows of a tester section. Each helper that makes an element fills it in
 * completely, passes it to the factory and returns the same object, so the caller can still change
 * it or keep it.
 */
#include "sdk/tester/TesterGui.h"

namespace Vantorin::TesterGUI::ElementFactoryExtensions {

std::shared_ptr<::Engine::UI::Label> AddLabel(IElementFactory& factory, const std::string& label) {
    auto element = std::make_shared<::Engine::UI::Label>(label);
    factory.Add(element);
    return element;
}

namespace {
// Shared by the two public value helpers, which differ only in the copiable flag.
std::shared_ptr<ValueElement> AddValue(IElementFactory& factory, const std::string& label, const std::string& value,
                                       bool copiable) {
    auto element = std::make_shared<ValueElement>();
    element->label = label;
    element->value = value;
    element->copiable = copiable;
    factory.Add(element);
    return element;
}
}  // namespace

std::shared_ptr<ValueElement> AddCopiableValue(IElementFactory& factory, const std::string& label, const std::string& value) {
    return AddValue(factory, label, value, true);
}

std::shared_ptr<ValueElement> AddValueLabel(IElementFactory& factory, const std::string& label, const std::string& value) {
    return AddValue(factory, label, value, false);
}

std::shared_ptr<ButtonElement> AddButton(IElementFactory& factory, const std::string& label, std::function<void()> callback) {
    auto element = std::make_shared<ButtonElement>();
    element->text = label;
    // Whatever the callback captures lives as long as the button does. An empty callback is
    // allowed, since Press tests it before calling.
    element->callback = std::move(callback);
    factory.Add(element);
    return element;
}

std::shared_ptr<BoolStatusElement> AddBoolStatus(IElementFactory& factory, const std::string& name, bool value) {
    auto element = std::make_shared<BoolStatusElement>();
    element->statusName = name;
    element->value = value;
    factory.Add(element);
    return element;
}

std::shared_ptr<IElementFactory> AddSubFactory(IElementFactory& factory, const std::string& name) {
    // Makes no element here: the factory decides what represents the sub-section, and rows for it
    // must go to the returned factory.
    return factory.GetSubFactory(name);
}

}  // namespace Vantorin::TesterGUI::ElementFactoryExtensions
