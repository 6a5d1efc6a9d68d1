#include "sdk/foundation/config/Config.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/json/JsonDeserializer.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <algorithm>
#include <typeinfo>

namespace Vantorin {
namespace {

using Engine::TypeInfo;
using Engine::ValueKind;

template <class I>
I* AsInterface(void* object, const TypeInfo* type) {
    const TypeInfo* contract = Engine::TypeRegistry::Instance().Of<I>();
    if (!object || !contract || !contract->IsAssignableFrom(type)) return nullptr;
    return static_cast<I*>(type->CastPointer(object, contract));
}

bool EqualsNullIgnoringCase(const std::string& text) {
    if (text.size() != 4) return false;
    return std::equal(text.begin(), text.end(), "null",
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Every instance field, the type's own first, then its bases'.
const Engine::FieldInfo* FindField(const TypeInfo* type, std::string_view key) {
    for (const TypeInfo* walked = type; walked; walked = walked->BaseType())
        for (const auto& field : walked->Fields())
            if (field.Name() == key) return &field;
    return nullptr;
}

const Engine::FieldInfo* FindAliasedField(const TypeInfo* type, std::string_view key) {
    for (const TypeInfo* walked = type; walked; walked = walked->BaseType())
        for (const auto& field : walked->Fields())
            if (const auto* alias = field.GetAttribute<SerializeToJsonAsAttribute>(); alias && alias->Alias == key)
                return &field;
    return nullptr;
}

// Whether the value holds an object that can be updated in place rather than replaced.
bool HoldsObject(const TypeInfo* type, const void* value) {
    switch (type->GetValueKind()) {
        case ValueKind::Reference: return type->Operations().share(value) != nullptr;
        case ValueKind::Nullable: return type->Operations().hasValue(value) && !type->ItemType()->IsScalar();
        case ValueKind::Object:
        case ValueKind::List:
        case ValueKind::Array:
        case ValueKind::Dictionary: return true;
        default: return false;
    }
}

// A property of the patch into a value: "null" (any case) empties references and texts; anything
// else is converted, and a text that does not convert stores the type's default.
void SetPatchedValue(const TypeInfo* type, void* target, const std::string& text) {
    const auto kind = type->GetValueKind();
    const bool nullable = kind == ValueKind::Reference || kind == ValueKind::Nullable || kind == ValueKind::Text ||
                          kind == ValueKind::Object;
    if (nullable && EqualsNullIgnoringCase(text)) {
        if (type->Operations().reset) type->Operations().reset(target);
        return;
    }
    if (!JsonDeserializer::TryParseValueType(type, target, text) && type->Operations().reset)
        type->Operations().reset(target);
}

bool UpdateChild(const TypeInfo* type, void* target, const std::shared_ptr<PropertyTree>& patch) {
    if (HoldsObject(type, target)) return Config::UpdateContents(target, type, *patch);
    DeserializationArgs args;
    JsonDeserializer::SetFromTree(type, target, patch, args);
    return true;
}

bool UpdateContentsOfComplexObject(void* object, const TypeInfo* type, const PropertyTree& patch) {
    if (patch.Properties()->Contains(EncodedTypeKey)) return true;
    bool updated = true;
    auto fieldFor = [&](const std::string& key) -> const Engine::FieldInfo* {
        const auto* field = FindField(type, key);
        if (!field) field = FindAliasedField(type, key);
        if (!field) Log::ErrorFormat("Could not find field `{0}` for object of type <{1}>", key, type->FullName());
        return field;
    };
    for (const auto& [key, child] : *patch.PropertyTrees()) {
        const auto* field = fieldFor(key);
        if (!field) continue;
        void* address = field->Address(type->CastPointer(object, field->DeclaringType()));
        updated = UpdateChild(field->FieldType(), address, child) && updated;
    }
    for (const auto& [key, cell] : *patch.Properties()) {
        const auto* field = fieldFor(key);
        if (!field) continue;
        SetPatchedValue(field->FieldType(), field->Address(type->CastPointer(object, field->DeclaringType())),
                        cell->Value());
    }
    return updated;
}

bool UpdateContentsOfArray(void* sequence, const TypeInfo* type, const PropertyTree& patch) {
    const auto& ops = type->Operations();
    if (!ops.size) {
        Log::Error(type->GetValueKind() == ValueKind::Array ? "Can't parse target sequential object to Array!"
                                                            : "Can't parse target sequential object to IList!");
        return false;
    }
    std::vector<std::pair<std::size_t, const PropertyTree::PropertyMap::Entry*>> properties;
    std::vector<std::pair<std::size_t, const PropertyTree::TreeMap::Entry*>> trees;
    std::size_t length = ops.size(sequence);
    auto index = [](const std::string& key, std::size_t& at) {
        std::int32_t value = 0;
        if (!Engine::Number::TryParse(key, value) || value < 0) return false;
        at = static_cast<std::size_t>(value);
        return true;
    };
    std::size_t largest = 0;
    bool any = false;
    for (const auto& entry : *patch.Properties()) {
        std::size_t at = 0;
        if (!index(entry.first, at)) continue;
        properties.emplace_back(at, &entry);
        largest = std::max(largest, at);
        any = true;
    }
    for (const auto& entry : *patch.PropertyTrees()) {
        std::size_t at = 0;
        if (!index(entry.first, at)) continue;
        trees.emplace_back(at, &entry);
        largest = std::max(largest, at);
        any = true;
    }
    if (any && largest >= length) {
        if (type->GetValueKind() == ValueKind::Array) {
            Log::Error("Dynamic expansion of arrays is not supported through reflection. Array will not be updated!");
            return false;
        }
        // A bound on the growth, so that one huge index in a patch cannot exhaust memory.
        if (largest > length + (properties.size() + trees.size()) * 16 + 1024) {
            Log::ErrorFormat("Skipping list element with key '{0}', which is not a valid index",
                             std::to_string(largest));
            return false;
        }
        ops.resize(sequence, largest + 1);
    }
    bool updated = true;
    for (const auto& [at, entry] : trees)
        updated = UpdateChild(type->ItemType(), ops.at(sequence, at), entry->second) && updated;
    for (const auto& [at, entry] : properties)
        SetPatchedValue(type->ItemType(), ops.at(sequence, at), entry->second->Value());
    return updated;
}

bool UpdateContentsOfDictionary(void* dictionary, const TypeInfo* type, const PropertyTree& patch) {
    const TypeInfo* keyType = type->KeyType();
    const auto keyKind = keyType ? keyType->GetValueKind() : ValueKind::Object;
    if (!keyType || !(keyType->IsScalar() && keyKind != ValueKind::Nullable && keyKind != ValueKind::DateTime &&
                      keyKind != ValueKind::TimeSpan && keyKind != ValueKind::Decimal)) {
        Log::ErrorFormat(
            "Can't update contents in dictionary of type <{0}>. The key needs to be a string, enum, or a primitive",
            type->FullName());
        return false;
    }
    const auto& ops = type->Operations();
    auto keyOf = [&](const std::string& text) -> std::shared_ptr<void> {
        auto key = keyType->CreateInstance();
        if (key && JsonDeserializer::TryParseValueType(keyType, key.get(), text)) return key;
        return nullptr;
    };
    bool updated = true;
    for (const auto& [key, child] : *patch.PropertyTrees())
        if (const auto k = keyOf(key))
            updated = UpdateChild(type->ItemType(), ops.getOrAdd(dictionary, k.get()), child) && updated;
    for (const auto& [key, cell] : *patch.Properties())
        if (const auto k = keyOf(key))
            SetPatchedValue(type->ItemType(), ops.getOrAdd(dictionary, k.get()), cell->Value());
    return updated;
}

}  // namespace

Config::Config(const PropertyTree& parsed) {
    SetProperties(parsed.Properties());
    SetPropertyTrees(parsed.PropertyTrees());
    SetHasSequentialLayout(parsed.HasSequentialLayout());
}

std::shared_ptr<PropertyTree> Config::WholeTree() {
    // Not owning: used for the length of one build.
    return std::shared_ptr<PropertyTree>(std::shared_ptr<PropertyTree>(), this);
}

std::optional<std::string> Config::GetConfigNodeKey(const TypeInfo* type) {
    const TypeInfo* jsonNode = Engine::TypeRegistry::Instance().Of<JsonConfigNode>();
    if (type && jsonNode && jsonNode->IsAssignableFrom(type)) return JsonConfigNode::GetConfigKey(type);
    Log::ErrorFormat(
        "Unable to retrieve config node key for config node of type '{0}'. Please provide config node explicitly "
        "for this type.",
        type ? type->FullName() : std::string());
    return std::nullopt;
}

Config::Cast Config::KeylessDefault(const TypeInfo* type) { return DefaultNode(type, {}); }

Config::Cast Config::DefaultNode(const TypeInfo* type, const std::string& key) {
    if (const auto found = defaultObjectsReferences.find(key); found != defaultObjectsReferences.end()) {
        if (auto alive = found->second.object.lock(); alive && type->IsAssignableFrom(found->second.type))
            return {alive, found->second.type};
    }
    Log::InfoFormat("Could not find property tree data under {0}. Defaulting values!", key);
    auto made = Utility::ReflectionUtility::CreateInstance(type);
    if (!made) return {nullptr, nullptr};
    defaultObjectsReferences[key] = Built{made, type, {}};
    return {made, type};
}

Config::Cast Config::Build(const TypeInfo* type, const std::shared_ptr<PropertyTree>& section) {
    try {
        DeserializationArgs args;
        const TypeInfo* made = nullptr;
        auto object = JsonDeserializer::DeserializeFromPropertyTree(type, section, args, &made);
        if (object && made && type->IsAssignableFrom(made)) return {object, made};
    } catch (const std::exception& error) {
        Log::ErrorFormat("Json deserialization exception.\n{0}", std::string(error.what()));
    }
    return {nullptr, nullptr};
}

Config::Cast Config::Resolve(const TypeInfo* type, std::string_view key) {
    if (!type) return {nullptr, nullptr};
    const std::string keyText(key);
    try {
        const auto section = key.empty() ? WholeTree() : GetPropertyTree(key);
        if (!section) return DefaultNode(type, keyText);
        auto& entry = deserializedObjectsReferences[section.get()];
        auto alive = entry.tree.lock() == section || key.empty() ? entry.object.lock() : nullptr;
        if (alive && type->IsAssignableFrom(entry.type)) return {alive, entry.type};
        if (alive)
            Log::ErrorFormat(
                "Requested property tree as type '{0}' is incompatible with instance cache (type '{1}'). This error "
                "might be caused because an incorrect type or property tree key was selected for getting a "
                "deserialized property tree from Config.",
                type->FullName(), entry.type->FullName());
        const Cast built = Build(type, section);
        if (!built.object) {
            deserializedObjectsReferences.erase(section.get());
            // A section that cannot be read gives the defaults, as a missing one does.
            return DefaultNode(type, keyText);
        }
        entry = Built{built.object, built.type, key.empty() ? std::weak_ptr<PropertyTree>() : section};
        return built;
    } catch (const std::exception& error) {
        Log::ErrorFormat("Error while deserializing config for key {0}:\n{1}\n{2}\n{3}. Defaulting values", keyText,
                         Engine::TypeRegistry::Instance().NameOf(typeid(error)), std::string(error.what()),
                         std::string());
        return DefaultNode(type, keyText);
    }
}

std::shared_ptr<void> Config::GetDeserializedPropertyTree(const TypeInfo* type, std::string_view propertyTreeKey,
                                                          const TypeInfo** madeType) {
    const Cast cast = Resolve(type, propertyTreeKey);
    if (madeType) *madeType = cast.type;
    return cast.object;
}

void Config::ClearWeakReferences() { deserializedObjectsReferences.clear(); }

void Config::Update(const PropertyTree& patch) {
    PropertyTree::Update(patch);
    for (const auto& [key, patchSection] : *patch.PropertyTrees()) {
        const auto* section = PropertyTrees()->Find(key);
        if (!section) continue;
        const auto found = deserializedObjectsReferences.find(section->get());
        if (found == deserializedObjectsReferences.end() || found->second.tree.lock() != *section) continue;
        if (const auto node = found->second.object.lock())
            UpdateContents(node.get(), found->second.type, *patchSection);
    }
}

void Config::OnObjectChanged() {
    ObjectChanged.Raise();
    const auto found = deserializedObjectsReferences.find(this);
    if (found == deserializedObjectsReferences.end()) return;
    const auto whole = found->second.object.lock();
    if (!whole) return;
    if (auto* watcher = AsInterface<IContainerUpdateWatcher>(whole.get(), found->second.type))
        watcher->OwnerContainerUpdated();
    if (auto* watcher = AsInterface<IPropertyTreeUpdateWatcher>(whole.get(), found->second.type))
        watcher->OwnerPropertyTreeUpdated();
}

bool Config::UpdateContents(void* target, const TypeInfo* type, const PropertyTree& patch) {
    if (!target || !type) return false;
    if (type->GetValueKind() == ValueKind::Reference) {
        const auto object = type->Operations().share(target);
        const TypeInfo* actual =
            object ? Engine::TypeRegistry::Instance().Of(*type->Operations().dynamicType(target)) : nullptr;
        return actual && UpdateContents(object.get(), actual, patch);
    }
    if (type->GetValueKind() == ValueKind::Nullable)
        return type->Operations().hasValue(target) &&
               UpdateContents(type->Operations().emplace(target), type->ItemType(), patch);
    if (const auto* controller = AsInterface<IExternalUpdateController>(target, type);
        controller && !controller->WantsExternalUpdates())
        return false;
    bool updated = false;
    switch (type->GetValueKind()) {
        case ValueKind::List:
        case ValueKind::Array: updated = UpdateContentsOfArray(target, type, patch); break;
        case ValueKind::Dictionary: updated = UpdateContentsOfDictionary(target, type, patch); break;
        case ValueKind::Object: updated = UpdateContentsOfComplexObject(target, type, patch); break;
        default: return false;  // texts and other values are replaced, never changed in place
    }
    if (updated)
        if (auto* notifier = AsInterface<IExternalUpdateNotifier>(target, type)) notifier->RaiseUpdatedExternally();
    return updated;
}

void Config::GetDeserializedContainer(std::string_view) const { throw NotSupportedException(); }
void Config::DeserializeContainer(std::string_view) const { throw NotSupportedException(); }

}  // namespace Vantorin
