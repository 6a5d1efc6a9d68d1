#pragma once

#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/json/PropertyTree.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Vantorin {

// The SDK's whole configuration. Modules ask it for their typed node by section key; it keeps each
// node it built only weakly, so all holders of one section share one object while any holds it, and
// a patch merged in is written straight into the live nodes.
class Config : public PropertyTree {
public:
    Config() = default;
    // Takes over the parsed tree's dictionaries and layout (both then share their contents).
    explicit Config(const PropertyTree& parsed);

    // The node of type T built from the section under the key (a "/" path; empty: the whole
    // configuration); its defaults when the section is missing or cannot be read.
    template <class T>
    std::shared_ptr<T> GetConfigNode(std::string_view configNodeKey) {
        return GetDeserializedPropertyTree<T>(configNodeKey);
    }
    // The key from the type (only JsonConfigNode types have one).
    template <class T>
    std::shared_ptr<T> GetConfigNode() {
        const auto* type = ::Engine::TypeRegistry::Instance().Describe<T>();
        const auto key = GetConfigNodeKey(type);
        if (!key) return As<T>(KeylessDefault(type));
        return GetConfigNode<T>(*key);
    }
    // The object seen as the type made (which madeType receives).
    std::shared_ptr<void> GetDeserializedPropertyTree(const ::Engine::TypeInfo* type, std::string_view propertyTreeKey,
                                                      const ::Engine::TypeInfo** madeType = nullptr);
    template <class T>
    std::shared_ptr<T> GetDeserializedPropertyTree(std::string_view propertyTreeKey) {
        return As<T>(Resolve(::Engine::TypeRegistry::Instance().Describe<T>(), propertyTreeKey));
    }
    static std::optional<std::string> GetConfigNodeKey(const ::Engine::TypeInfo* type);
    void ClearWeakReferences();

    void Update(const PropertyTree& patch) override;
    void OnObjectChanged() override;

    // Writes a patch tree into a live object in place (see the .cpp); true when it was applied.
    static bool UpdateContents(void* target, const ::Engine::TypeInfo* type, const PropertyTree& patch);

    // The older container forms; not supported.
    [[noreturn]] void GetDeserializedContainer(std::string_view key) const;
    [[noreturn]] void DeserializeContainer(std::string_view key) const;

private:
    struct Built {
        std::weak_ptr<void> object;
        const ::Engine::TypeInfo* type = nullptr;
        std::weak_ptr<PropertyTree> tree;  // tells a section apart from a later one at the same address
    };
    struct Cast {
        std::shared_ptr<void> object;
        const ::Engine::TypeInfo* type;
    };

    Cast DefaultNode(const ::Engine::TypeInfo* type, const std::string& key);
    Cast Build(const ::Engine::TypeInfo* type, const std::shared_ptr<PropertyTree>& section);
    Cast Resolve(const ::Engine::TypeInfo* type, std::string_view key);
    Cast KeylessDefault(const ::Engine::TypeInfo* type);
    std::shared_ptr<PropertyTree> WholeTree();

    template <class T>
    static std::shared_ptr<T> As(const Cast& cast) {
        if (!cast.object || !cast.type) return nullptr;
        auto seen = cast.type->CastTo(cast.object, ::Engine::TypeRegistry::Instance().Of<T>());
        return std::static_pointer_cast<T>(seen);
    }

    std::unordered_map<const PropertyTree*, Built> deserializedObjectsReferences;
    std::map<std::string, Built, std::less<>> defaultObjectsReferences;
};

}  // namespace Vantorin
