/*
 * Reads lists of calls from scene data and runs them when the event is invoked. ReadBoundEvent
 * checks the names against the command table and ComponentRegistry, stores them as strings and
 * leaves the object references to be filled in later through the reader. Invoke looks the names up
 * again on each run, performs the calls in list order and then raises the listeners added by code.
 * Commands and component types must therefore be registered before the data that names them is
 * read.
 */
#include "platform/scene/BoundEvent.h"

#include "platform/core/Debug.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldReader.h"

#include <map>
#include <typeindex>

namespace Engine {
namespace {

// Created on first use, so a command can be registered during static initialisation of another
// source file, whatever the order.
std::map<std::string, BoundEvent::Command, std::less<>>& Commands() {
    static std::map<std::string, BoundEvent::Command, std::less<>> commands;
    return commands;
}

// Matches the exact dynamic type, so a component of a derived class is not found. The search
// starts at index 1, and the first match wins when an object has several.
Component* FindOn(SceneObject& go, const ComponentRegistry::ComponentType& type) {
    for (int i = 1; i < go.componentCount(); ++i)
        if (Component* c = go.GetComponentAt(i); c && std::type_index(typeid(*c)) == type.type) return c;
    return nullptr;
}

}  // namespace

void BoundEvent::RegisterCommand(const std::string& name, Command command) { Commands()[name] = std::move(command); }

bool BoundEvent::HasCommand(const std::string& name) { return Commands().contains(name); }

void BoundEvent::Invoke() {
    // Copied: a handler may change the list.
    std::vector<Call> current = calls;
    for (const Call& call : current) {
        if (!call.command.empty()) {
            const auto found = Commands().find(call.command);
            SceneObject* target = call.target.get();
            // Tells a target that was given but is gone, which skips the call silently, from one
            // never given, where the command runs with a null target. It comes before the lookup,
            // so a gone target logs nothing even if the command is missing.
            if (call.hasTarget && !target) continue;
            if (found == Commands().end() || !found->second) {
                Debug::LogError("Bound command " + call.command + " is not registered");
                continue;
            }
            // Copied: the command may register commands.
            const Command command = found->second;
            command(target, call.component.get(), call.text);
            continue;
        }
        SceneObject* go = call.target.get();
        if (!go) continue;
        const auto* type = ComponentRegistry::FindComponent(call.componentType);
        const auto* operation = type ? type->FindOperation(call.operation) : nullptr;
        // A component resolved from the data takes precedence; otherwise the object is searched
        // for the named type.
        Component* component = call.component ? call.component.get() : (type ? FindOn(*go, *type) : nullptr);
        // The type check matters for a component taken from the reference, which may be of another
        // type than the call names; the operation must not run on it.
        if (!operation || !component || std::type_index(typeid(*component)) != type->type) {
            Debug::LogError("Bound call " + call.componentType + "." + call.operation + " on '" + go->name() +
                            "' has nothing to call");
            continue;
        }
        // The owner function of the type turns the component into the argument that the operation
        // expects.
        operation->call(type->owner(*component));
    }
    listeners_.Raise();
}

int BoundEvent::count() const { return static_cast<int>(calls.size() + listeners_.Count()); }

namespace SceneFields {

bool ReadBoundEvent(const SceneValue& value, BoundEvent& out, FieldReader& reader) {
    // Null empties the calls but leaves listeners added by code in place.
    if (value.IsNull()) {
        out.calls.clear();
        return true;
    }
    if (!value.IsArray()) {
        reader.WrongKind("a list of calls {\"target\", \"component\", \"operation\"}", value);
        return false;
    }
    const auto& items = value.AsArray();
    // Sized first: the targets are resolved into these elements once the file is built.
    out.calls.clear();
    // The callbacks below hold references to these elements, so the vector must not grow, shrink
    // or be replaced until they have run. A rejected item keeps its slot with default values, and
    // the remaining items are still read.
    out.calls.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        FieldReader::Nested nested(reader, i);
        const SceneValue& item = items[i];
        if (!item.IsObject()) {
            reader.WrongKind("a call {\"target\", \"component\", \"operation\"}", item);
            continue;
        }
        BoundEvent::Call& call = out.calls[i];
        // The presence of "command" alone selects this form; "component" and "operation" are then
        // reported as unknown fields.
        if (const SceneValue* command = item.Find("command")) {
            for (const auto& [key, v] : item.AsObject())
                if (key != "target" && key != "command" && key != "text") reader.UnknownField(key);
            if (!command->IsString() || !BoundEvent::HasCommand(command->AsString())) {
                reader.Error("unknown command " + (command->IsString() ? "'" + command->AsString() + "'" : "name"));
                continue;
            }
            call.command = command->AsString();
            if (const SceneValue* text = item.Find("text")) {
                if (text->IsString())
                    call.text = text->AsString();
                else
                    reader.WrongKind("a text", *text);
            }
            if (const SceneValue* target = item.Find("target"); target && !target->IsNull()) {
                // Set at once, not in the callback, so that a target which never resolves makes
                // Invoke skip the call instead of running the command without it.
                call.hasTarget = true;
                reader.Reference(*target, [&call](SceneObject* object, Component* c, std::string&) {
                    call.target = Ref<SceneObject>(object);
                    call.component = Ref<Component>(c);
                    return true;
                });
            }
            continue;
        }
        for (const auto& [key, v] : item.AsObject())
            if (key != "target" && key != "component" && key != "operation") reader.UnknownField(key);
        const SceneValue* component = item.Find("component");
        const SceneValue* operation = item.Find("operation");
        if (!component || !component->IsString() || !operation || !operation->IsString()) {
            reader.Error("a call needs \"component\" and \"operation\" names");
            continue;
        }
        const auto* type = ComponentRegistry::FindComponent(component->AsString());
        if (!type) {
            reader.Error("unknown component type '" + component->AsString() + "'");
            continue;
        }
        if (!type->FindOperation(operation->AsString())) {
            reader.Error(component->AsString() + " has no operation '" + operation->AsString() + "'");
            continue;
        }
        // Stored only after both names were found, so a rejected call carries neither.
        call.componentType = component->AsString();
        call.operation = operation->AsString();
        const SceneValue* target = item.Find("target");
        SceneValue none;
        // An absent target goes through the same path as a written one, as a default-constructed
        // value.
        reader.Reference(target ? *target : none, [&call](SceneObject* object, Component* c, std::string&) {
            call.target = Ref<SceneObject>(object);
            call.component = Ref<Component>(c);
            return true;
        });
    }
    return true;
}

}  // namespace SceneFields
}  // namespace Engine
