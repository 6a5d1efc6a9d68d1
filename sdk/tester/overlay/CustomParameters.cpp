/*
 * Finds the components in the scene that implement ICustomParameter and builds a slider for each,
 * labelled with its scene object's name where the component is a SceneBehaviour. Values travel
 * both ways: the slider starts from the parameter's value, and later changes go back through
 * SetValue as long as the component still exists. With nothing found, one label is added and the
 * content is hidden.
 */
#include "sdk/tester/overlay/CustomParameters.h"

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/SceneObject.h"

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
namespace UI = ::Engine::UI;

void CustomParameters::FillContent(IElementFactory& factory) {
    const auto found = ::Engine::Object::FindAllComponents<ICustomParameter>();
    if (found.empty()) {
        AddLabel(factory, "No custom parameter listeners found \n Add ParameterReceiver to the scene");
        // In a foldout only the content container is hidden, so its header stays on screen.
        if (auto content = factory.Content()) {
            if (auto* foldout = dynamic_cast<UI::FoldoutElement*>(content.get()))
                foldout->contentContainer().style.display = UI::DisplayStyle::None;
            else
                content->style.display = UI::DisplayStyle::None;
        }
        return;
    }
    for (ICustomParameter* parameter : found) {
        auto* component = dynamic_cast<::Engine::Component*>(parameter);
        if (auto* behaviour = dynamic_cast<::Engine::SceneBehaviour*>(parameter))
            AddLabel(factory, "[" + behaviour->sceneObject().name() + "] " + parameter->ParameterName());
        // The component may go before the slider: the handler reaches it through a handle.
        ::Engine::Ref<::Engine::Component> handle(component);
        // x is the low end and y the top: for 0 to 10 and a parameter at 15, the slider is set to
        // 10.
        const auto range = parameter->Range();
        auto slider = AddSlider(factory, parameter->ParameterName(), range.x, range.y, range.x, [handle](float value) {
            if (auto* target = dynamic_cast<ICustomParameter*>(handle.get())) target->SetValue(value);
        });
        // Set through the change handler, so a value above the range is written back as its top.
        slider->SetValue(parameter->Value() > range.y ? range.y : parameter->Value());
    }
}

}  // namespace Vantorin::TesterGUI::Foldouts
