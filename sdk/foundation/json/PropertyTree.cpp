/*
 * Keeps a tree's properties and child trees in two maps, resolves "/" paths by descending one
 * child tree at a time, and merges one tree into another. Lookups follow paths, whereas the adding
 * and removing methods work on exactly the key given, in this tree's own maps. One key is not
 * meant to name both a property and a child tree, so each add checks both maps first. Changes go
 * through RaiseObjectChanged, which Update silences while it merges; nothing here passes a change
 * up to a parent tree.
 */
#include "sdk/foundation/json/PropertyTree.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin {
namespace {

// "a/b/c" -> "a", "b/c"; false without a separator.
bool SplitPath(std::string_view key, std::string_view& first, std::string_view& rest) {
    // Cuts at the first separator only, so "a/" gives "a" and an empty rest. Both results are
    // views into `key` and last no longer than its text.
    const auto at = key.find('/');
    if (at == std::string_view::npos) return false;
    first = key.substr(0, at);
    rest = key.substr(at + 1);
    return true;
}

}  // namespace

namespace {
// Both maps of a tree in one allocation; each handle still keeps the pair alive on its own.
struct TreeMaps {
    TreeMaps() = default;
    explicit TreeMaps(std::pmr::memory_resource* memory) : properties(memory), trees(memory) {}
    PropertyTree::PropertyMap properties;
    PropertyTree::TreeMap trees;
};
}  // namespace

PropertyTree::PropertyTree() {
    const auto maps = std::make_shared<TreeMaps>();
    // Each handle points at one map but shares ownership of the pair, so a caller holding only
    // Properties() keeps both maps alive after the tree is gone.
    properties = std::shared_ptr<PropertyMap>(maps, &maps->properties);
    propertyTrees = std::shared_ptr<TreeMap>(maps, &maps->trees);
}

PropertyTree::PropertyTree(DocumentArena& arena) {
    const DocumentArena::FillingScope filling(arena);
    auto maps = std::allocate_shared<TreeMaps>(ArenaAllocator<TreeMaps>(), &arena);
    // Taken while `maps` still owns the pair, because the last handle below takes that ownership
    // over instead of adding another count.
    TreeMaps* const both = maps.get();
    properties = std::shared_ptr<PropertyMap>(maps, &both->properties);
    propertyTrees = std::shared_ptr<TreeMap>(std::move(maps), &both->trees);
}

PropertyTree::~PropertyTree() = default;

bool PropertyTree::ContainsKey(std::string_view key) const {
    return ContainsPropertyKey(key) || ContainsPropertyTreeKey(key);
}

// A key with a separator is resolved through child trees only. GetProperty, by contrast, first
// tries the whole key in this tree's map.
bool PropertyTree::ContainsPropertyKey(std::string_view key) const {
    std::string_view first, rest;
    if (!SplitPath(key, first, rest)) return properties->Contains(key);
    const auto child = GetPropertyTree(first);
    return child && child->ContainsPropertyKey(rest);
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view key) const {
    if (propertyTrees->empty()) return false;
    std::string_view first, rest;
    if (!SplitPath(key, first, rest)) return propertyTrees->Contains(key);
    const auto child = GetPropertyTree(first);
    return child && child->ContainsPropertyTreeKey(rest);
}

std::shared_ptr<PropertyTree> PropertyTree::GetPropertyTree(std::string_view key) const {
    // An entry stored under the whole key wins over the path, so a tree added as "a/b" is found
    // before a tree "b" inside "a".
    if (const auto* whole = propertyTrees->Find(key)) return *whole;
    std::string_view first, rest;
    if (!SplitPath(key, first, rest)) return nullptr;
    const auto child = GetPropertyTree(first);
    if (!child) {
        // Reached only when a leading part is missing. For "a/b/c" without "b", the child "a" logs
        // "b/c"; a missing last part returns null silently.
        Log::WarningFormat("Requested path {0} cannot be resolved in property tree ", std::string(key));
        return nullptr;
    }
    return child->GetPropertyTree(rest);
}

std::shared_ptr<StringProperty> PropertyTree::GetProperty(std::string_view key) const {
    if (const auto* whole = properties->Find(key)) return *whole;
    std::string_view first, rest;
    if (!SplitPath(key, first, rest)) return nullptr;
    const auto child = GetPropertyTree(first);
    return child ? child->GetProperty(rest) : nullptr;
}

// On an empty tree, "a/b" with default "1" adds a tree "a" and, inside it, a property "b" holding
// "1".
std::shared_ptr<StringProperty> PropertyTree::GetProperty(std::string_view key, const std::string& defaultValue) {
    if (auto existing = GetProperty(key)) return existing;
    std::string_view first, rest;
    if (!SplitPath(key, first, rest)) return AddProperty(std::string(key), defaultValue);
    auto child = GetPropertyTree(first);
    if (!child) {
        child = std::make_shared<PropertyTree>();
        AddPropertyTree(std::string(first), child);
        // AddPropertyTree adds nothing when a property already has this name. Looking again keeps
        // the default from going into a detached tree.
        if (!GetPropertyTree(first)) return nullptr;
    }
    return child->GetProperty(rest, defaultValue);
}

std::shared_ptr<StringProperty> PropertyTree::AddProperty(const std::string& key, const std::string& value) {
    return AddProperty(key, std::make_shared<StringProperty>(value));
}

std::shared_ptr<StringProperty> PropertyTree::AddProperty(const std::string& key,
                                                          std::shared_ptr<StringProperty> cell) {
    // The map is asked directly for the property because ContainsPropertyKey would split a key
    // with "/" and miss one stored whole.
    if (ContainsPropertyTreeKey(key) || properties->Contains(key)) {
        Exceptions::Throw(Engine::ArgumentException(
            "A property with the same key '" + key +
            "' already exists in the property tree. Consider using AddOrUpdateProperty method if you want different "
            "behaviour."));
        return nullptr;
    }
    properties->Add(key, cell);
    RaiseObjectChanged();
    return cell;
}

std::shared_ptr<StringProperty> PropertyTree::AddOrUpdateProperty(const std::string& key, const std::string& value) {
    auto existing = GetProperty(key);
    // A missing key is added whole, not split along its path. An existing cell, which may lie in a
    // nested tree, is changed in place, so those who hold it see the new value.
    if (!existing) return AddProperty(key, value);
    existing->SetValue(value);
    RaiseObjectChanged();
    return existing;
}

bool PropertyTree::RemoveProperty(std::string_view key) {
    if (!properties->Remove(key)) return false;
    RaiseObjectChanged();
    return true;
}

void PropertyTree::AddPropertyTree(const std::string& key, std::shared_ptr<PropertyTree> tree) {
    if (ContainsPropertyKey(key) || propertyTrees->Contains(key)) {
        Exceptions::Throw(Engine::ArgumentException("A property tree with the same key '" + key +
                                                    "' already exists in the property tree."));
        return;
    }
    propertyTrees->Add(key, std::move(tree));
    RaiseObjectChanged();
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
    if (!propertyTrees->Remove(key)) return false;
    RaiseObjectChanged();
    return true;
}

void PropertyTree::Update(const PropertyTree& patch) {
    // Holds back this tree's own ObjectChanged during the merge. Child trees have their own flag,
    // so a nested Update sends its notifications when that child is done.
    disableEvents = true;
    struct Changed {
        std::shared_ptr<StringProperty> cell;
        std::string previous;
    };
    std::vector<Changed> changed;
    // Copies: the patch may share cells or trees with this tree.
    const auto patchTrees = std::vector<TreeMap::Entry>(patch.propertyTrees->begin(), patch.propertyTrees->end());
    const auto patchProperties = std::vector<PropertyMap::Entry>(patch.properties->begin(), patch.properties->end());
    for (const auto& [key, patchTree] : patchTrees) {
        if (const auto existing = GetPropertyTree(key)) {
            // An existing child is merged in place, which keeps handles to it valid. When both
            // sides hold the same tree there is nothing to merge.
            if (existing != patchTree) existing->Update(*patchTree);
            continue;
        }
        if (ContainsPropertyKey(key)) properties->Remove(key);
        // The patch's tree itself is attached, not a copy, so later changes to it show in both
        // trees. New property cells below are shared the same way.
        AddPropertyTree(key, patchTree);
    }
    for (const auto& [key, patchCell] : patchProperties) {
        if (ContainsPropertyTreeKey(key)) {
            // Only the text "null" may replace a child tree: the tree goes and a property with the
            // patch's cell takes its key. Other values leave the tree as it was.
            if (patchCell->Value() == "null") {
                propertyTrees->Remove(key);
                AddProperty(key, patchCell);
            } else {
                Log::Warning("The change from PropertyTree to Property is not supported for values other than 'null'!");
            }
            continue;
        }
        const auto cell = GetProperty(key);
        if (!cell) {
            AddProperty(key, patchCell);
            continue;
        }
        // Copied before Update overwrites it, since the later event needs the old text.
        std::string previous = cell->Value();
        if (cell->Update(patchCell->Value())) changed.push_back({cell, std::move(previous)});
    }
    // Cleared before the cell events, so changes made by their handlers raise ObjectChanged as
    // usual. By then the merge is complete, and handlers see its final state rather than a
    // half-merged tree.
    disableEvents = false;
    for (const auto& entry : changed) entry.cell->SendUpdateEvent(entry.previous);
    RaiseObjectChanged();
}

void PropertyTree::OnObjectChanged() { ObjectChanged.Raise(); }

void PropertyTree::RaiseObjectChanged() {
    if (!disableEvents) OnObjectChanged();
}

// These throw directly instead of going through Exceptions::Throw, after which the methods above
// still have a return path; a [[noreturn]] function must not return.
void PropertyTree::Containers() const { throw NotSupportedException(); }
void PropertyTree::ContainsContainerKey(std::string_view) const { throw NotSupportedException(); }
void PropertyTree::AddContainer(const std::string&) const { throw NotSupportedException(); }
void PropertyTree::RemoveContainer(std::string_view) const { throw NotSupportedException(); }
void PropertyTree::GetContainer(std::string_view) const { throw NotSupportedException(); }

}  // namespace Vantorin
