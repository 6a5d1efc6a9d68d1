#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/contracts/TesterGui.h"

#include <string>
#include <typeindex>

namespace Engine {
class Component;
}

namespace Vantorin::TesterGUI {

// A panel for one kind of component in the "Inspector": made without arguments each time such a component
// is shown, then filled in the component's sub-panel. Register the class as an implementation of
// IComponentFoldout with a ComponentFoldoutAttribute per component type it shows.
class IComponentFoldout {
public:
    virtual ~IComponentFoldout() = default;
    virtual void FillComponent(IElementFactory& factory, ::Engine::Component& component) = 0;
};

// Registration data of a component panel: the component type it shows (exactly that type, not derived
// ones) and whether a later panel for the same type may take its place silently. Several per class;
// inherited by derived classes.
struct ComponentFoldoutAttribute : ::Engine::Attribute {
    ComponentFoldoutAttribute(std::type_index type, std::string typeName, bool overridable = false)
        : Type(type), TypeName(std::move(typeName)), Overridable(overridable) {}
    std::type_index Type;
    std::string TypeName;
    bool Overridable;
};

namespace Foldouts {

// Local scale and position, one slider per axis, each writing only its own axis.
class TransformComponentFoldout : public IComponentFoldout {
public:
    void FillComponent(IElementFactory& factory, ::Engine::Component& component) override;
};

// The camera's field of view.
class CameraFoldout : public IComponentFoldout {
public:
    void FillComponent(IElementFactory& factory, ::Engine::Component& component) override;
};

}  // namespace Foldouts

}  // namespace Vantorin::TesterGUI
