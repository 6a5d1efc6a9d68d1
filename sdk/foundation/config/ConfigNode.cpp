/*
 * Looks up sheet ids, derives section keys from type names, and keeps a node's generic data both
 * as JSON text and as a tree. The tree is parsed on first use and then edited in place; an edit
 * reaches the text only when MarkDirty is followed by UpdateIfDirty.
 */
#include "sdk/foundation/config/ConfigNode.h"

#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/core/ReflectionUtility.h"

namespace Vantorin {

std::string GoogleSheetsCache::PreferredSheetGuid() const {
    // The lists pair up by index, so the shorter one ends the search: names A and B with a single
    // id give an empty result for B.
    for (std::size_t i = 0; i < sheetsNames.size() && i < sheetsGuids.size(); ++i)
        if (sheetsNames[i] == preferredSheet) return sheetsGuids[i];
    return {};
}

std::string JsonConfigNode::GetTypeName(const Engine::TypeInfo* type) {
    return type ? Utility::ReflectionUtility::StripAssemblyFullyQualifiedTypeName(type->AssemblyQualifiedName())
                : std::string();
}

std::shared_ptr<PropertyTree> SerializedConfigNode::GenericData() {
    if (!genericData) {
        genericData = serializedGenericData.empty() ? std::make_shared<PropertyTree>()
                                                    : JsonParser::ParseJsonToPropertyTree(serializedGenericData);
    }
    return genericData;
}

void SerializedConfigNode::MarkDirty() {
    isDirty = true;
    isUpToDateWithConfig = false;
}

void SerializedConfigNode::UpdateIfDirty() {
    if (!isDirty) return;
    serializedGenericData = JsonParser::GetJsonFromPropertyTree(*GenericData());
    isDirty = false;
}

std::shared_ptr<PropertyTree> SerializedConfigNode::GetGenericData(std::string_view path) {
    auto tree = GenericData();
    while (tree && !path.empty()) {
        // For "a/b" this takes "a" and leaves "b"; an empty path yields the root.
        const auto at = path.find('/');
        const auto* child = tree->PropertyTrees()->Find(path.substr(0, at));
        tree = child ? *child : nullptr;
        path = at == std::string_view::npos ? std::string_view() : path.substr(at + 1);
    }
    return tree;
}

std::shared_ptr<PropertyTree> SerializedConfigNode::GetOrCreateGenericData(std::string_view path) {
    auto tree = GenericData();
    while (tree && !path.empty()) {
        const auto at = path.find('/');
        const std::string part(path.substr(0, at));
        auto child = tree->GetPropertyTree(part);
        if (!child) {
            child = std::make_shared<PropertyTree>();
            tree->AddPropertyTree(part, child);
            // A child the tree did not take in would swallow edits that never get written, so the
            // caller receives null instead.
            if (!tree->PropertyTrees()->Contains(part)) return nullptr;
        }
        tree = child;
        path = at == std::string_view::npos ? std::string_view() : path.substr(at + 1);
    }
    return tree;
}

}  // namespace Vantorin
