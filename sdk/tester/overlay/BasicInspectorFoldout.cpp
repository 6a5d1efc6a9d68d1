/*
 * Shows the loaded scenes as a tree of objects whose active flags, registered fields and methods
 * can be used while the game runs. FillContent lists only the root objects; each object's foldout
 * is filled by its own handler when first opened, which adds its components and one closed foldout
 * per child. The registry supplies the fields and methods, together with the cast needed to reach
 * them. Controls can outlive the objects they act on, so they hold weak references and look the
 * target up each time they are used.
 */
#include "sdk/tester/overlay/BasicInspectorFoldout.h"

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/MissingComponent.h"
#include "platform/ui/Controls.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/overlay/ElementFactory.h"

#include <exception>
#include <typeinfo>

namespace Vantorin::TesterGUI::Foldouts {

using namespace ElementFactoryExtensions;
namespace UI = ::Engine::UI;
using ::Engine::Component;
using ::Engine::SceneObject;
using ::Engine::SceneFields::InspectedKind;

namespace {

// Count("Items", 3) gives "Items (3)".
std::string Count(const std::string& text, int count) { return text + " (" + std::to_string(count) + ")"; }

std::vector<SceneObject*> ChildrenOf(const SceneObject& object) {
    std::vector<SceneObject*> children;
    const auto& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) children.push_back(&transform.GetChild(i)->sceneObject());
    return children;
}

}  // namespace

// An object "Enemies" with three direct children is titled "Enemies (3)"; deeper descendants are
// not counted.
std::string BasicInspectorFoldout::ObjectTitle(const SceneObject& object) {
    const int children = object.transform().childCount();
    return object.name() + " " + (children > 0 ? "(" + std::to_string(children) + ")" : "");
}

std::string BasicInspectorFoldout::FullTypeNameOf(const Component& component) {
    return ::Engine::ComponentTypeName(component);
}

std::string BasicInspectorFoldout::TypeNameOf(const Component& component) {
    const std::string full = FullTypeNameOf(component);
    // Cuts after the last "::", so "Game::UI::Panel" becomes "Panel"; a name without a namespace
    // is kept whole.
    const auto cut = full.rfind("::");
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

// ---- the tree ----

void BasicInspectorFoldout::FillContent(IElementFactory& factory) {
    // Compares the exact dynamic type, so a panel derived from this one does not show the hint.
    if (typeid(*this) == typeid(BasicInspectorFoldout))
        AddLabel(factory, "This foldout allows you to enable/disable game objects, but can be extended for other uses");
    std::vector<::Engine::Scene*> loaded;
    // The scene count can include scenes that are not loaded; these are left out.
    for (int i = 0; i < ::Engine::SceneManager::sceneCount(); ++i)
        if (auto& scene = ::Engine::SceneManager::GetSceneAt(i); scene.isLoaded()) loaded.push_back(&scene);
    // With a single loaded scene its roots go straight into the section; with several, each scene
    // gets a sub-section under its name. With none, no objects are listed.
    if (loaded.size() == 1) {
        HandleScene(factory, ::Engine::SceneManager::GetActiveScene());
        return;
    }
    for (auto* scene : loaded) HandleScene(*AddSubFactory(factory, scene->name()), *scene);
}

void BasicInspectorFoldout::HandleScene(IElementFactory& factory, ::Engine::Scene& scene) {
    for (auto* root : scene.GetRootSceneObjects())
        HandleSceneObject(*AddSubFactory(factory, ObjectTitle(*root)), *root);
}

void BasicInspectorFoldout::HandleSceneObject(IElementFactory& factory, SceneObject& object) {
    // Adds nothing to the section yet: it only installs the handler that fills it on opening. A
    // factory without a foldout has nothing to open, so the object stays a bare title.
    auto foldout = factory.Foldout();
    if (!foldout) return;
    // The handler lives in the foldout: it holds the foldout, the panel and the object weakly.
    const std::weak_ptr<UI::FoldoutElement> weakFoldout = foldout;
    // A strong pointer to the foldout would form a cycle, as the foldout owns this handler. The
    // panel must be owned by a shared_ptr, or the weak pointer is empty and opening does nothing.
    const std::weak_ptr<BasicInspectorFoldout> weakPanel = weak_from_this();
    const ::Engine::Ref<SceneObject> held(&object);
    foldout->valueChanged.Add([weakFoldout, weakPanel, held](const UI::ValueChange<bool>& change) {
        auto shown = weakFoldout.lock();
        auto panel = weakPanel.lock();
        auto* target = held.get();
        // Closing does nothing, and neither does opening once the foldout, panel or object is
        // gone. Content already present means an earlier opening filled it, so reopening adds no
        // duplicates and does not read the object again.
        if (!change.newValue || !shown || !panel || !target || !shown->contentContainer().Children().empty()) return;
        ElementFactory filler(shown, nullptr);
        panel->FillSceneObject(filler, *target);
    });
}

void BasicInspectorFoldout::FillSceneObject(IElementFactory& factory, SceneObject& object) {
    const ::Engine::Ref<SceneObject> held(&object);
    AddToggle(
        factory, "SceneObject Active:",
        [held](bool active) {
            // The toggle may still be on screen after the object was destroyed; then it has no
            // effect.
            if (auto* target = held.get()) target->SetActive(active);
        },
        object.activeSelf());

    std::vector<Component*> components;
    // Empty slots are dropped before counting, so the number in the title matches the entries
    // handled below.
    for (int i = 0; i < object.componentCount(); ++i)
        if (auto* component = object.GetComponentAt(i)) components.push_back(component);
    // The closing bracket is added after the count: three components give "[Components (3)]".
    if (ComponentsInSubFoldout())
        HandleComponents(*AddSubFactory(factory, Count("[Components", static_cast<int>(components.size())) + "]"),
                         components);
    else
        HandleComponents(factory, components);

    const auto children = ChildrenOf(object);
    // Leaves before any heading is made, so a childless object shows no empty children section.
    if (children.empty()) return;
    std::shared_ptr<IElementFactory> childrenSection;
    if (ChildrenInSubFoldout()) {
        childrenSection = AddSubFactory(factory, Count("[Children", static_cast<int>(children.size())) + "]");
    } else {
        AddLabel(factory, "Children:");
    }
    // Children go either into their own section or directly below the label in the object's
    // section.
    IElementFactory& target = childrenSection ? *childrenSection : factory;
    // Only installs each child's handler. Grandchildren wait until the child is opened, so one
    // opening costs one level, not the whole subtree.
    for (auto* child : children) HandleSceneObject(*AddSubFactory(target, ObjectTitle(*child)), *child);
}

// ---- components ----

void BasicInspectorFoldout::HandleComponents(IElementFactory& factory, const std::vector<Component*>& components) {
    for (auto* component : components) {
        // Tested first, so a placeholder gets a plain label and never reaches the registry lookup.
        if (dynamic_cast<::Engine::MissingComponent*>(component)) {
            AddLabel(factory, "[Script missing]");
            continue;
        }
        // Caught per component, so one that fails leaves the rest of the list intact. Its section
        // may remain, filled up to the point of failure.
        try {
            HandleComponent(*AddSubFactory(factory, "[" + TypeNameOf(*component) + "]"), *component);
        } catch (const std::exception& error) {
            Log::Info("[" + TypeName() + "] Exception trying to draw a component foldout " + error.what() + " ");
        }
    }
}

void BasicInspectorFoldout::HandleComponent(IElementFactory& factory, Component& component) {
    // Looked up by the component's dynamic type. An unregistered type gives null, and then only
    // the methods heading is shown.
    const auto* type = ::Engine::ComponentRegistry::FindComponent(std::type_index(typeid(component)));
    const ::Engine::Ref<Component> held(&component);
    // Each control reaches the component through the registration's own cast at the moment it acts.
    const auto owner = type ? type->owner : nullptr;
    // Gives null when the component is gone or has no registered cast, which turns the control
    // into a no-op. The pointer is fetched for each use and must not be kept.
    const auto ownerOf = [held, owner]() -> void* {
        auto* target = held.get();
        return target && owner ? owner(*target) : nullptr;
    };
    if (type) {
        for (const auto& field : type->inspectedFields) {
            switch (field.kind) {
                case InspectedKind::Float:
                case InspectedKind::Integer: {
                    // A field without a range gets a slider from 0 to 1; a declared range of 2 to
                    // 10 is used as it is.
                    const float low = field.range ? field.range->min : 0, high = field.range ? field.range->max : 1;
                    // The writer is copied into the handler, so the handler does not refer to the
                    // loop's field. Both number kinds are passed to it as a float.
                    AddSlider(factory, field.name, low, high, low, [ownerOf, write = field.writeNumber](float value) {
                        if (void* target = ownerOf()) write(target, value);
                    });
                    break;
                }
                case InspectedKind::Boolean:
                    // The starting state is read from the component now, and later changes are
                    // written back through the same registered cast.
                    AddToggle(
                        factory, field.name,
                        [ownerOf, write = field.writeBool](bool value) {
                            if (void* target = ownerOf()) write(target, value);
                        },
                        field.readBool(owner(component)));
                    break;
                case InspectedKind::Other:
                    // Kinds without a control are shown as text, read once while the section is
                    // filled.
                    AddLabel(factory, field.name + ": " + field.valueText(owner(component)));
                    break;
            }
        }
    }
    AddLabel(factory, "Public methods:");
    if (!type) return;
    for (const auto& method : type->methods)
        AddButton(factory, method.name, [ownerOf, call = method.call] {
            void* target = ownerOf();
            if (!target) return;
            // A method that throws is logged here, so its exception does not travel into the code
            // that pressed the button.
            try {
                call(target);
            } catch (const std::exception& error) {
                Log::Info(std::string("[BasicInspectorFoldout] exception when invoking method from button : ") +
                          error.what());
            }
        });
}

}  // namespace Vantorin::TesterGUI::Foldouts
