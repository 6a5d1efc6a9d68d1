#pragma once

#include "sdk/tester/overlay/BasicInspectorFoldout.h"

#include <map>
#include <typeindex>

namespace Engine {
class TypeInfo;
}

namespace Vantorin::TesterGUI::Foldouts {

// "Inspector": the same tree, showing only components of a type that has a registered component panel
// (IComponentFoldout); the transform and camera panels are built in, and a game registers more.
class InspectorFoldout : public BasicInspectorFoldout {
public:
    std::string Name() const override { return "Inspector"; }
    void HandleComponent(IElementFactory& factory, ::Engine::Component& component) override;
    void HandleComponents(IElementFactory& factory, const std::vector<::Engine::Component*>& components) override;

    // Component type -> panel type, built from the registered panels on first use and kept.
    const std::map<std::type_index, const ::Engine::TypeInfo*>& FoldoutDict();

protected:
    std::string TypeName() const override { return "InspectorFoldout"; }

private:
    std::map<std::type_index, const ::Engine::TypeInfo*> foldoutDict;
    bool built_ = false;
};

}  // namespace Vantorin::TesterGUI::Foldouts
