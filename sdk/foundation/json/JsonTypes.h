#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/json/PropertyTree.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vantorin {

enum class JsonObjectType { String = 0, Object = 1, Number = 2, Boolean = 3, Array = 4, Null = 5 };

// The value cell the parser makes: the text and the kind of JSON value it was.
class JsonProperty : public StringProperty {
public:
    JsonProperty() = default;
    explicit JsonProperty(std::string value) : JsonProperty(std::move(value), JsonObjectType::String) {}
    JsonProperty(std::string value, JsonObjectType type)
        : StringProperty(std::move(value)), ObjectType(type), EnquoteValue(type == JsonObjectType::String) {}
    template <class Text>
    JsonProperty(std::in_place_t, Text&& value, JsonObjectType type)
        : StringProperty(std::in_place, std::forward<Text>(value)),
          ObjectType(type),
          EnquoteValue(type == JsonObjectType::String) {}

    JsonObjectType ObjectType = JsonObjectType::String;
    bool EnquoteValue = true;
};

enum class StringNullTreatment {
    Default = 0,       // the text null sets a field to no value
    NullToString = 1,  // the text null is converted like any other text
};

class InvalidJsonFormatException : public std::runtime_error {
public:
    explicit InvalidJsonFormatException(const std::string& message) : std::runtime_error(message) {}
};

// ---- Field and type attributes ----

// A non-public field is written and read.
struct SerializeToJsonAttribute : ::Engine::Attribute {};
// Read (also under Alias) but never written; makes a non-public field readable.
struct DeserializeOnlyAttribute : ::Engine::Attribute {
    explicit DeserializeOnlyAttribute(std::string alias = {}) : Alias(std::move(alias)) {}
    std::string Alias;
};
// Neither written nor read.
struct DontSerializeToJsonAttribute : ::Engine::Attribute {};
// Written under Alias; read under the field name or Alias.
struct SerializeToJsonAsAttribute : ::Engine::Attribute {
    explicit SerializeToJsonAsAttribute(std::string alias) : Alias(std::move(alias)) {}
    std::string Alias;
};
// On a field or an enum type: the value is written quoted (enums by name).
struct SerializeToJsonAsStringAttribute : ::Engine::Attribute {};
// On an enumerable type: written as an object of its fields.
struct SerializeToJsonDirectlyAttribute : ::Engine::Attribute {};
// On a field or a type: the object is written with its type name.
struct EncodeInstanceTypeToJsonAttribute : ::Engine::Attribute {};
// On a field: the value lives in the generic data of its provider.
struct GenericObjectAttribute : ::Engine::Attribute {};
// On a type: an earlier full name, accepted when a stored type name is resolved. The registry keeps
// it as a former name (TypeBuilder::FormerlyKnownAs); this form serves declarations read by tools.
struct FormerlyKnownAsAttribute : ::Engine::Attribute {
    explicit FormerlyKnownAsAttribute(std::string previousFullName) : PreviousName(std::move(previousFullName)) {}
    std::string PreviousName;
};

// ---- Contracts ----

// An object that writes and reads itself as a tree.
class ICustomJsonSerialization {
public:
    virtual ~ICustomJsonSerialization() = default;
    virtual std::shared_ptr<PropertyTree> Serialize() = 0;
    virtual void Deserialize(const std::shared_ptr<PropertyTree>& propertyTree) = 0;
};

// Told when the deserialiser has filled the object.
class IDeserializationCallback {
public:
    virtual ~IDeserializationCallback() = default;
    virtual void OnDeserialization(const void* sender) = 0;
};

// Where fields marked GenericObjectAttribute keep their values: a tree stored beside the object.
class IGenericDataProvider {
public:
    virtual ~IGenericDataProvider() = default;
    virtual std::shared_ptr<PropertyTree> GenericData() = 0;
    virtual void MarkDirty() = 0;
    virtual void UpdateIfDirty() = 0;
    virtual std::shared_ptr<PropertyTree> GetGenericData(std::string_view path) = 0;
    virtual std::shared_ptr<PropertyTree> GetOrCreateGenericData(std::string_view path) = 0;
};

// ---- Per-call arguments ----

struct DeserializationArgs {
    std::unordered_map<const ::Engine::TypeInfo*, std::vector<const ::Engine::FieldInfo*>> fieldCache;
    StringNullTreatment stringNullTreatment = StringNullTreatment::Default;
};

struct JsonSerializationArgs {
    std::vector<std::type_index> dontSerializeFieldAttributesTypes;
    std::shared_ptr<std::string> builder = std::make_shared<std::string>();
    IGenericDataProvider* dataProvider = nullptr;
    std::string currentPath;

    JsonSerializationArgs GoDeeper(const std::string& field) const {
        JsonSerializationArgs deeper{dontSerializeFieldAttributesTypes, builder, dataProvider, {}};
        deeper.currentPath = currentPath.empty() ? field : currentPath + "/" + field;
        return deeper;
    }
    JsonSerializationArgs GoDeeper(std::size_t index) const { return GoDeeper(std::to_string(index)); }
};

inline constexpr const char* EncodedTypeKey = "core_InstanceType";
inline constexpr const char* EncodedValueKey = "core_InstanceValue";

}  // namespace Vantorin
