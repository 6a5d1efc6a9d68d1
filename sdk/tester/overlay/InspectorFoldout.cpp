/*
 * Picks a panel for each component by its type and lets that panel fill a sub-foldout. The
 * type-to-panel map is built by reflection on first use, and HandleComponents and HandleComponent
 * both look panels up in it. Components without a panel get a plain label instead.
 */
#include "sdk/tester/overlay/InspectorFoldout.h"

#include "platform/core/Component.h"
#include "platform/scene/MissingComponent.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"
#include "sdk/tester/overlay/ComponentFoldouts.h"

#include <exception>

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
using ::Engine::Component;

const std::map<std::type_index, const ::Engine::TypeInfo*>& InspectorFoldout::FoldoutDict() {
    if (built_) return foldoutDict;
    // A flag rather than an empty map marks the scan as done, so finding no panels does not repeat
    // it.
    built_ = true;
    const auto* contract = ::Engine::TypeRegistry::Instance().Of<IComponentFoldout>();
    for (const auto* panelType : Utility::ReflectionUtility::GetInheritingTypes(contract, false)) {
        for (const auto* attribute : panelType->FindAttributes<ComponentFoldoutAttribute>()) {
            // The first panel found keeps the type unless a later one is not overridable, which
            // then replaces it. Of two that are not overridable, the later in the scan wins.
            auto [entry, added] = foldoutDict.try_emplace(attribute->Type, panelType);
            if (added) continue;
            Log::Warning("InspectorFoldout duplicate foldout for component " + attribute->TypeName + " (defined in " +
                         panelType->Name() + ")");
            if (!attribute->Overridable) entry->second = panelType;
        }
    }
    return foldoutDict;
}

void InspectorFoldout::HandleComponents(IElementFactory& factory, const std::vector<Component*>& components) {
    const auto& panels = FoldoutDict();
    for (auto* component : components) {
        if (dynamic_cast<::Engine::MissingComponent*>(component)) {
            AddLabel(factory, "[Script missing]");
            continue;
        }
        // Caught per component, so one failing panel does not stop the rest.
        try {
            // Matches the exact runtime type: a panel registered for a base class is not used for
            // a derived one.
            if (panels.contains(std::type_index(typeid(*component))))
                HandleComponent(*AddSubFactory(factory, "[" + TypeNameOf(*component) + "]"), *component);
            else
                AddLabel(factory, "[" + TypeNameOf(*component) + "] Component foldout not declared");
        } catch (const std::exception& error) {
            Log::Info("[" + TypeName() + "] Exception trying to draw a component foldout for type " +
                      FullTypeNameOf(*component) + ": " + error.what() + " ");
        }
    }
}

void InspectorFoldout::HandleComponent(IElementFactory& factory, Component& component) {
    const auto& panels = FoldoutDict();
    const auto found = panels.find(std::type_index(typeid(component)));
    // Checked again because this method can also be called on its own.
    if (found == panels.end()) return;
    // Each component gets a new panel instance.
    if (auto panel = Utility::ReflectionUtility::CreateInstance<IComponentFoldout>(found->second))
        panel->FillComponent(factory, component);
}

}  // namespace Vantorin::TesterGUI::Foldouts
