/*
 * Builds action maps from a JSON definition and looks up, enables and disables their actions as
 * one set. LoadFromResources fetches the text and passes it to FromJson, which checks while it
 * builds and returns either a complete asset or null. Within each map, actions are read before
 * bindings, because a binding refers to its action by name. Names are compared through Normalize,
 * so case matters neither in lookups nor in the checks for duplicates.
 */
#include "platform/input/InputActionAsset.h"

#include "platform/core/Debug.h"
#include "platform/input/InputControls.h"
#include "platform/storage/Resources.h"

#include <nlohmann/json.hpp>

namespace Engine::Input {
namespace {
using nlohmann::json;

// A value of the wrong type counts as missing: a map whose name is the number 5 is reported as
// having no name.
std::string Text(const json& object, const char* key, std::string fallback = "") {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Only a JSON true counts; the string "true" or the number 1 reads as false.
bool Flag(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

bool ParseType(const std::string& text, InputActionType& out) {
    std::string t = InputControls::Normalize(text);
    // A missing type means Value. Normalize changes nothing but case, so "PassThrough" is accepted
    // while "pass through" with a space is refused.
    if (t.empty() || t == "value")
        out = InputActionType::Value;
    else if (t == "button")
        out = InputActionType::Button;
    else if (t == "passthrough")
        out = InputActionType::PassThrough;
    else
        return false;
    return true;
}
}  // namespace

// Disabling while the maps are still whole lets active actions raise canceled; destroying the
// actions alone would only unregister them.
InputActionAsset::~InputActionAsset() { Disable(); }

InputActionMap& InputActionAsset::AddActionMap(std::string name) {
    // Each map is allocated on its own, so the returned reference stays valid when the list grows.
    maps_.push_back(std::make_unique<InputActionMap>(std::move(name)));
    maps_.back()->asset_ = this;
    return *maps_.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    std::string wanted = InputControls::Normalize(name);
    for (const auto& m : maps_)
        if (InputControls::Normalize(m->name()) == wanted) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrPath) const {
    // Only the first slash splits, so "A/B/C" looks for the action "B/C" in map "A". A path whose
    // map is missing finds nothing and does not fall back to the search by bare name, where the
    // first map with a match wins.
    if (auto slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(nameOrPath.substr(0, slash));
        return map ? map->FindAction(nameOrPath.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (InputAction* a = m->FindAction(nameOrPath)) return a;
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
    // An asset without maps counts as disabled. A map without actions reports the same, so a
    // single empty map keeps this false even after Enable.
    if (maps_.empty()) return false;
    for (const auto& m : maps_)
        if (!m->enabled()) return false;
    return true;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string_view source) {
    // Logs the reason and yields null; the partly built asset is destroyed as FromJson returns.
    auto fail = [&](const std::string& why) {
        Debug::LogError("Input definition " + std::string(source) + ": " + why);
        return std::unique_ptr<InputActionAsset>();
    };
    // The final false turns off parse exceptions, so malformed text comes back as a discarded
    // value.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("not a JSON object");
    auto asset = std::make_unique<InputActionAsset>(Text(root, "name"));
    auto maps = root.find("maps");
    if (maps == root.end() || !maps->is_array()) return fail("no \"maps\" list");
    for (const json& m : *maps) {
        if (!m.is_object()) return fail("a map is not an object");
        std::string mapName = Text(m, "name");
        if (mapName.empty()) return fail("a map has no name");
        // Since case is ignored, "Player" and "player" clash here; otherwise FindActionMap could
        // never reach the second one.
        if (asset->FindActionMap(mapName)) return fail("map \"" + mapName + "\" defined twice");
        InputActionMap& map = asset->AddActionMap(mapName);
        // Both lists are optional; a map may have no actions, but a list of the wrong type fails
        // the whole definition.
        if (auto actions = m.find("actions"); actions != m.end()) {
            if (!actions->is_array()) return fail("map \"" + mapName + "\": \"actions\" is not a list");
            for (const json& a : *actions) {
                std::string actionName = a.is_object() ? Text(a, "name") : "";
                if (actionName.empty()) return fail("map \"" + mapName + "\": an action has no name");
                if (map.FindAction(actionName)) return fail("action \"" + actionName + "\" defined twice");
                InputActionType type;
                if (!ParseType(Text(a, "type"), type))
                    return fail("action \"" + actionName + "\": unknown type \"" + Text(a, "type") + "\"");
                map.AddAction(actionName, type, Text(a, "expectedControlType", "Vector2"));
            }
        }
        if (auto bindings = m.find("bindings"); bindings != m.end()) {
            if (!bindings->is_array()) return fail("map \"" + mapName + "\": \"bindings\" is not a list");
            for (const json& b : *bindings) {
                if (!b.is_object()) return fail("map \"" + mapName + "\": a binding is not an object");
                std::string actionName = Text(b, "action");
                // The search covers this map only, so the same action name may be used in several
                // maps. A binding without an action name fails too, because actions with empty
                // names were refused above.
                InputAction* action = map.FindAction(actionName);
                if (!action) return fail("a binding names the unknown action \"" + actionName + "\"");
                InputBinding binding{Text(b, "path"), Text(b, "name"), Flag(b, "isComposite"),
                                     Flag(b, "isPartOfComposite")};
                if (binding.path.empty()) return fail("a binding of \"" + actionName + "\" has no path");
                // Added in file order, which BuildSources relies on: the parts must come after
                // their composite and name the same action.
                action->AddBinding(std::move(binding));
            }
        }
    }
    return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromResources(std::string_view name) {
    auto text = Storage::Resources::LoadText(name);
    if (!text) {
        Debug::LogError("Input definition " + std::string(name) + ": not found among the resources");
        return nullptr;
    }
    return FromJson(*text, name);
}

}  // namespace Engine::Input
