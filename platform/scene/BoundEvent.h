#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

// An event whose handlers are set in data: a list of calls, each naming an object of the file, a
// component type on it and one of that type's operations registered by name (FieldList::Operation).
//
//   "onComplete": [{"target": "/Canvas/Menu", "component": "MenuView", "operation": "Refresh"}]
//
// A call may instead name a static command registered by name (RegisterCommand), with an optional
// target (typically the component that carries the command's parameters) and an optional text:
//
//   "onClick": [{"command": "Vantorin.LogEvents.Warning", "text": "pressed"}]
//
// Code may add listeners too; they run after the calls. A call whose object is gone is skipped.
class BoundEvent {
public:
    struct Call {
        Ref<SceneObject> target;
        Ref<Component> component;  // set when the target was an id naming a component
        std::string componentType;
        std::string operation;
        std::string command;  // set for a call of a registered command
        std::string text;
        bool hasTarget = false;
    };
    // target and component may be null (no target given, or gone).
    using Command = std::function<void(SceneObject* target, Component* component, const std::string& text)>;

    // Registering a name again replaces its command. Main thread only.
    static void RegisterCommand(const std::string& name, Command command);
    static bool HasCommand(const std::string& name);

    std::vector<Call> calls;

    void Invoke();
    EventToken AddListener(std::function<void()> listener) { return listeners_.Add(std::move(listener)); }
    void RemoveListener(EventToken token) { listeners_.Remove(token); }
    // Calls and listeners together.
    int count() const;

private:
    Event<> listeners_;
};

}  // namespace Engine
