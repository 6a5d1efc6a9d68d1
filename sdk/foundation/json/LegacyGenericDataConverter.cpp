/*
 * Rebuilds a nested tree from a flat list of nodes that refer to each other by id. Convert indexes
 * the nodes and collects the ids used as children, then starts Place at each node that is nobody's
 * child. Place descends through the children and writes into one result tree, using TreeAt to find
 * or make the spot. The index and the `placed` set hold pointers into the input vector, so it must
 * stay unchanged during the call.
 */
#include "sdk/foundation/json/LegacyGenericDataConverter.h"

#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/logging/Log.h"

#include <unordered_map>
#include <unordered_set>

namespace Vantorin {
namespace {

using NodesById = std::unordered_map<std::string, const GenericObjectNode*>;

bool IsPrimitive(const GenericObjectNode& node) { return node.type.empty() && node.children.empty(); }

// The text alone decides, and the words must match exactly: "true" gives Boolean, while "True"
// goes on to the number test.
JsonObjectType TypeOfText(const std::string& text) {
    if (text == "true" || text == "false") return JsonObjectType::Boolean;
    if (text == "null") return JsonObjectType::Null;
    return JsonParser::IsJsonNumber(text) ? JsonObjectType::Number : JsonObjectType::String;
}

// The tree at `path` below `parent`, made on the way; none where a value already holds a part.
std::shared_ptr<PropertyTree> TreeAt(PropertyTree& parent, const std::string& path) {
    PropertyTree* tree = &parent;
    std::shared_ptr<PropertyTree> child;
    std::size_t from = 0;
    // The `<=` lets a trailing separator yield a last, empty part: "a/b" gives "a" and "b", "a/"
    // gives "a" and "".
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        child = tree->GetPropertyTree(part);
        if (!child) {
            // Checked first because AddPropertyTree refuses a name that a property holds. Trees
            // already made for earlier parts stay.
            if (tree->GetProperty(part)) return nullptr;
            child = std::make_shared<PropertyTree>();
            tree->AddPropertyTree(part, child);
        }
        tree = child.get();
        from = slash + 1;
    }
    return child;
}

void Place(const GenericObjectNode& node, PropertyTree& parent, bool insideObject, const NodesById& byId,
           std::unordered_set<const GenericObjectNode*>& placed) {
    // Marked before the descent, so a cycle such as A -> B -> A ends at the second visit to A.
    if (!placed.insert(&node).second) {
        Log::ErrorFormat("Generic object node {0} is reached twice; left out", node.propertyGuid);
        return;
    }
    if (node.path.empty()) {
        Log::ErrorFormat("Generic object node {0} has no path; left out", node.propertyGuid);
        return;
    }
    // An object's members are its plain fields; a field or list element keeps its text as a value node.
    if (IsPrimitive(node) && insideObject) {
        parent.AddProperty(node.path, std::make_shared<JsonProperty>(node.value, TypeOfText(node.value)));
        return;
    }
    const auto tree = TreeAt(parent, node.path);
    if (!tree) {
        Log::ErrorFormat("Generic object node {0} has a path through a value: {1}", node.propertyGuid, node.path);
        return;
    }
    if (IsPrimitive(node)) {
        tree->AddProperty(EncodedValueKey, node.value);
        return;
    }
    if (!node.type.empty()) tree->AddProperty(EncodedTypeKey, node.type);
    for (const auto& id : node.children) {
        const auto found = byId.find(id);
        if (found == byId.end()) {
            Log::ErrorFormat("Generic object node {0} names a missing child {1}", node.propertyGuid, id);
            continue;
        }
        // A plain child "0" with text "5" becomes a property "0" under a typed node, but a tree
        // "0" holding the text under EncodedValueKey under an untyped one.
        Place(*found->second, *tree, !node.type.empty(), byId, placed);
    }
}

}  // namespace

std::shared_ptr<PropertyTree> LegacyGenericDataConverter::Convert(const std::vector<GenericObjectNode>& nodes) {
    NodesById byId;
    std::unordered_set<std::string> named;
    for (const auto& node : nodes) {
        if (!byId.emplace(node.propertyGuid, &node).second)
            Log::ErrorFormat("Generic object node {0} appears twice; the first one is used", node.propertyGuid);
        named.insert(node.children.begin(), node.children.end());
    }
    auto tree = std::make_shared<PropertyTree>();
    std::unordered_set<const GenericObjectNode*> placed;
    // Comparing addresses with the index passes over later nodes that repeat an id.
    for (const auto& node : nodes)
        if (!named.contains(node.propertyGuid) && byId.at(node.propertyGuid) == &node)
            Place(node, *tree, false, byId, placed);
    return tree;
}

}  // namespace Vantorin
