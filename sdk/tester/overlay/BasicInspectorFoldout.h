#pragma once

#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Component;
class Scene;
class SceneObject;
}  // namespace Engine

namespace Vantorin::TesterGUI::Foldouts {

// "Basic Inspector": the loaded scenes as a tree of scene objects that can be switched on and off, each
// component shown through its registered fields (sliders, toggles, values) and a button per registered
// method. An object's sub-panel fills itself the first time it is expanded, one level at a time, and never
// again, so values shown are those of that moment. Sub-panels hold the panel and the objects weakly: a
// panel or object gone makes them do nothing. Made through a shared_ptr, as the overlay makes panels.
class BasicInspectorFoldout : public ITesterGUIFoldout, public std::enable_shared_from_this<BasicInspectorFoldout> {
public:
    std::string Name() const override { return "Basic Inspector"; }
    virtual bool ComponentsInSubFoldout() const { return true; }
    virtual bool ChildrenInSubFoldout() const { return true; }
    void FillContent(IElementFactory& factory) override;
    virtual void HandleScene(IElementFactory& factory, ::Engine::Scene& scene);
    virtual void HandleSceneObject(IElementFactory& factory, ::Engine::SceneObject& object);
    virtual void HandleComponent(IElementFactory& factory, ::Engine::Component& component);
    virtual void HandleComponents(IElementFactory& factory, const std::vector<::Engine::Component*>& components);

    // "name (children)" or "name " without children.
    static std::string ObjectTitle(const ::Engine::SceneObject& object);
    // The component type's name without namespaces, and with them.
    static std::string TypeNameOf(const ::Engine::Component& component);
    static std::string FullTypeNameOf(const ::Engine::Component& component);

protected:
    // The panel's own class name, for log lines.
    virtual std::string TypeName() const { return "BasicInspectorFoldout"; }
    // The fill of an object's sub-panel on its first expansion.
    void FillSceneObject(IElementFactory& factory, ::Engine::SceneObject& object);
};

}  // namespace Vantorin::TesterGUI::Foldouts
