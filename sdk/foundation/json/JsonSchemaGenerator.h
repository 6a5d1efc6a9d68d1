#pragma once

#include "platform/runtime/TypeRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// A model of the serialisable fields of configuration types, for the tools that edit configurations
// outside the app.
namespace Vantorin::Serialization::Json {

struct SchemaTypes {
    static constexpr const char* Object = "object";
    static constexpr const char* Array = "array";
    static constexpr const char* Enum = "enum";
    static constexpr const char* String = "string";
    static constexpr const char* Decimal = "decimal";
    static constexpr const char* Boolean = "boolean";
    static constexpr const char* Integer = "integer";
};

struct SchemaFieldDefinition {
    std::vector<std::string> possibleTypesId;
    std::string title;
    std::vector<const ::Engine::TypeInfo*> possibleTypes;
    const ::Engine::FieldInfo* fieldInfo = nullptr;  // none for roots and array elements
    bool hideInInspector = false;
    bool isGeneric = false;
    bool deserializeOnly = false;
};

struct SchemaTypeDefinition {
    virtual ~SchemaTypeDefinition() = default;
    std::string type;
    const ::Engine::TypeInfo* assemblyType = nullptr;
};

// Properties in the type's field order.
struct ComplexSchemaTypeDefinition : SchemaTypeDefinition {
    std::vector<std::pair<std::string, std::shared_ptr<SchemaFieldDefinition>>> properties;
    const SchemaFieldDefinition* Property(const std::string& name) const;
};

struct ArraySchemaTypeDefinition : SchemaTypeDefinition {
    std::shared_ptr<SchemaFieldDefinition> element;
};

struct EnumSchemaTypeDefinition : SchemaTypeDefinition {
    std::string insertType;  // "string" or "integer"
    // Display name to inserted value, in declaration order.
    std::vector<std::pair<std::string, std::string>> values;
};

struct Schema {
    std::map<std::string, std::shared_ptr<SchemaFieldDefinition>> fields;
    std::map<std::string, std::shared_ptr<SchemaTypeDefinition>> types;

    const SchemaTypeDefinition* GetTypeDefinition(const ::Engine::TypeInfo* type) const;
    const SchemaTypeDefinition* GetTypeDefinitionForRef(const std::string& typeRef) const;
    // A field of an object type; for an array field, found through its element type.
    const SchemaFieldDefinition* GetFieldDefinition(const std::string& fieldName,
                                                    const ::Engine::TypeInfo* ownerType) const;
};

class JsonSchemaGenerator {
public:
    static const std::map<std::string, std::string>& Nicknames();
    static std::string GetTypeRefForType(const ::Engine::TypeInfo* type);

    std::shared_ptr<Schema> Generate(const ::Engine::TypeInfo* type);
    std::shared_ptr<Schema> Generate(const std::map<std::string, const ::Engine::TypeInfo*>& types);

    std::shared_ptr<Schema> currentSchema;

private:
    void Process(const std::shared_ptr<SchemaFieldDefinition>& field,
                 std::vector<std::shared_ptr<SchemaFieldDefinition>>& pending);
    std::shared_ptr<SchemaTypeDefinition> Define(const ::Engine::TypeInfo* type, const SchemaFieldDefinition& field,
                                                 std::vector<std::shared_ptr<SchemaFieldDefinition>>& pending);
};

}  // namespace Vantorin::Serialization::Json
