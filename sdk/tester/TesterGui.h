#pragma once

#include "platform/ui/VisualElement.h"

#include <functional>
#include <memory>
#include <string>

// The contract between the hidden tester overlay and the modules that add sections to it.
namespace Vantorin::TesterGUI {

// A row showing a label and a text value; the tester may copy copiable values.
class ValueElement : public ::Engine::UI::VisualElement {
public:
    std::string label;
    std::string value;
    bool copiable = false;
};

class ButtonElement : public ::Engine::UI::VisualElement {
public:
    std::string text;
    std::function<void()> callback;
    void Press() const {
        if (callback) callback();
    }
};

// A name with an on or off indication.
class BoolStatusElement : public ::Engine::UI::VisualElement {
public:
    std::string statusName;
    bool value = false;
};

// Appends elements to the section being filled.
class IElementFactory {
public:
    virtual ~IElementFactory() = default;
    virtual void Add(std::shared_ptr<::Engine::UI::VisualElement> element) = 0;
    // The factory of a titled sub-section; asking again for a name gives the same one.
    virtual std::shared_ptr<IElementFactory> GetSubFactory(const std::string& name) = 0;
};

// A section of the tester panel, made through its parameterless constructor.
class ITesterGUIFoldout {
public:
    virtual ~ITesterGUIFoldout() = default;
    virtual std::string Name() const = 0;
    virtual void FillContent(IElementFactory& factory) = 0;
};

namespace ElementFactoryExtensions {
std::shared_ptr<::Engine::UI::Label> AddLabel(IElementFactory& factory, const std::string& label);
std::shared_ptr<ValueElement> AddCopiableValue(IElementFactory& factory, const std::string& label,
                                               const std::string& value);
std::shared_ptr<ValueElement> AddValueLabel(IElementFactory& factory, const std::string& label, const std::string& value);
std::shared_ptr<ButtonElement> AddButton(IElementFactory& factory, const std::string& label, std::function<void()> callback);
std::shared_ptr<BoolStatusElement> AddBoolStatus(IElementFactory& factory, const std::string& name, bool value);
std::shared_ptr<IElementFactory> AddSubFactory(IElementFactory& factory, const std::string& name);
}  // namespace ElementFactoryExtensions

}  // namespace Vantorin::TesterGUI
