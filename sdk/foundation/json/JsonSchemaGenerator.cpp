/*
 * Turns reflected types into a Schema of field and type definitions. Generate makes one field for
 * each root and puts it in a work list; Process has Define describe those possible types of a
 * field that the schema lacks, and Define appends the fields it finds to the same list, until
 * nothing new turns up. Definitions are keyed by the string from GetTypeRefForType, which the
 * Schema lookups use as well, so building and lookup must agree on it. The numeric kinds accepted
 * by the limit attributes are also decided here.
 */
#include "sdk/foundation/json/JsonSchemaGenerator.h"

#include "sdk/foundation/json/JsonSchemaAttributes.h"

#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

namespace Vantorin::Serialization::Json {

using ::Engine::TypeInfo;
using ::Engine::ValueKind;

namespace {

// The type a value of this description holds: references and nullables stand for what they hold.
const TypeInfo* ValueType(const TypeInfo* type) {
    // A loop, because wrappers can nest: a Reference to a Nullable of Int32 comes out as Int32. A
    // null type, or a wrapper whose item type is null, gives null, which callers must allow for.
    while (type && (type->GetValueKind() == ValueKind::Reference || type->GetValueKind() == ValueKind::Nullable))
        type = type->ItemType();
    return type;
}

bool IsSequence(const TypeInfo* type) {
    return type &&
           (type->GetValueKind() == ValueKind::List || type->GetValueKind() == ValueKind::Array || type->IsArray());
}

// The concrete types a value declared as this type may have.
std::vector<const TypeInfo*> PossibleTypes(const TypeInfo* declared, bool generic) {
    const TypeInfo* type = ValueType(declared);
    if (!type) return {};
    // A concrete type stands for itself alone, even if others derive from it; an abstract or
    // generic one is replaced by its inheriting types. Null gave an empty list above, so such a
    // field is kept but leads to no definitions.
    if (generic || type->IsAbstract()) return Utility::ReflectionUtility::GetInheritingTypes(type);
    return {type};
}

std::shared_ptr<SchemaFieldDefinition> MakeField(std::string title, const std::vector<const TypeInfo*>& types,
                                                 const ::Engine::FieldInfo* fieldInfo) {
    auto field = std::make_shared<SchemaFieldDefinition>();
    field->title = std::move(title);
    field->fieldInfo = fieldInfo;
    field->possibleTypes = types;
    // possibleTypesId runs parallel to possibleTypes: Process takes the ref and the type at the
    // same index, so both must be filled together.
    for (const auto* type : types) field->possibleTypesId.push_back(JsonSchemaGenerator::GetTypeRefForType(type));
    if (fieldInfo) {
        field->hideInInspector = fieldInfo->HasAttribute<::Engine::InspectorHiddenAttribute>();
        field->isGeneric = fieldInfo->HasAttribute<GenericObjectAttribute>();
        field->deserializeOnly = fieldInfo->HasAttribute<DeserializeOnlyAttribute>();
    }
    return field;
}

}  // namespace

const SchemaFieldDefinition* ComplexSchemaTypeDefinition::Property(const std::string& name) const {
    for (const auto& [key, field] : properties)
        if (key == name) return field.get();
    return nullptr;
}

const SchemaTypeDefinition* Schema::GetTypeDefinition(const TypeInfo* type) const {
    return GetTypeDefinitionForRef(JsonSchemaGenerator::GetTypeRefForType(ValueType(type)));
}

const SchemaTypeDefinition* Schema::GetTypeDefinitionForRef(const std::string& typeRef) const {
    const auto found = types.find(typeRef);
    return found == types.end() ? nullptr : found->second.get();
}

const SchemaFieldDefinition* Schema::GetFieldDefinition(const std::string& fieldName, const TypeInfo* ownerType) const {
    const auto* definition = GetTypeDefinition(ownerType);
    // Looks through one array level, and only at the first possible element type. For a list of
    // classes the class is searched; for a list of lists the inner definition is again an array,
    // so the cast below fails and the result is null.
    if (const auto* array = dynamic_cast<const ArraySchemaTypeDefinition*>(definition)) {
        if (!array->element || array->element->possibleTypes.empty()) return nullptr;
        definition = GetTypeDefinition(array->element->possibleTypes.front());
    }
    const auto* complex = dynamic_cast<const ComplexSchemaTypeDefinition*>(definition);
    return complex ? complex->Property(fieldName) : nullptr;
}

const std::map<std::string, std::string>& JsonSchemaGenerator::Nicknames() {
    static const std::map<std::string, std::string> names = {
        {"Int32", "int"},       {"UInt32", "uint"},   {"Int64", "long"},    {"UInt64", "ulong"},
        {"Int16", "short"},     {"UInt16", "ushort"}, {"Single", "float"},  {"Double", "double"},
        {"Decimal", "decimal"}, {"Boolean", "bool"},  {"String", "string"}, {"Char", "char"},
    };
    return names;
}

// Builds the key of Schema::types. Item types are resolved recursively, so a List of Arrays of
// Nullable Int32 becomes "List<int[]>". Kinds without a short name, such as Byte, enums and
// classes, use the full name, which must therefore be unique for definitions to stay apart.
std::string JsonSchemaGenerator::GetTypeRefForType(const TypeInfo* type) {
    type = ValueType(type);
    if (!type) return {};
    switch (type->GetValueKind()) {
        case ValueKind::Int32: return "int";
        case ValueKind::UInt32: return "uint";
        case ValueKind::Int64: return "long";
        case ValueKind::UInt64: return "ulong";
        case ValueKind::Int16: return "short";
        case ValueKind::UInt16: return "ushort";
        case ValueKind::Single: return "float";
        case ValueKind::Double: return "double";
        case ValueKind::Decimal: return "decimal";
        case ValueKind::Boolean: return "bool";
        case ValueKind::Text: return "string";
        case ValueKind::Char: return "char";
        case ValueKind::List: return "List<" + GetTypeRefForType(type->ItemType()) + ">";
        case ValueKind::Array: return GetTypeRefForType(type->ItemType()) + "[]";
        default: break;
    }
    if (type->IsArray()) return GetTypeRefForType(type->ElementType()) + "[]";
    return type->FullName();
}

std::shared_ptr<Schema> JsonSchemaGenerator::Generate(const TypeInfo* type) {
    return Generate(std::map<std::string, const TypeInfo*>{{type ? type->FullName() : std::string(), type}});
}

std::shared_ptr<Schema> JsonSchemaGenerator::Generate(const std::map<std::string, const TypeInfo*>& roots) {
    // A fresh Schema for each run leaves earlier results untouched. The member and the returned
    // pointer share one object, so a change through either is seen by both until the next run.
    currentSchema = std::make_shared<Schema>();
    std::vector<std::shared_ptr<SchemaFieldDefinition>> pending;
    for (const auto& [name, type] : roots) {
        auto field = MakeField(name, PossibleTypes(type, false), nullptr);
        currentSchema->fields[name] = field;
        pending.push_back(field);
    }
    // Each definition adds the fields it finds; every one is processed once.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto field = pending[i];  // the list grows while it is processed
        Process(field, pending);
    }
    auto schema = currentSchema;
    return schema;
}

void JsonSchemaGenerator::Process(const std::shared_ptr<SchemaFieldDefinition>& field,
                                  std::vector<std::shared_ptr<SchemaFieldDefinition>>& pending) {
    for (std::size_t i = 0; i < field->possibleTypes.size(); ++i) {
        const std::string& typeRef = field->possibleTypesId[i];
        // This check is what ends the loop in Generate: a class Node with a Node field queues that
        // field once, and when its turn comes the ref is already present, so nothing more is
        // queued.
        if (currentSchema->types.count(typeRef)) continue;
        // Claimed first, so a type that contains itself is defined once.
        currentSchema->types[typeRef] = nullptr;
        auto definition = Define(field->possibleTypes[i], *field, pending);
        // On failure the claim is taken back, so no null entry is left in types after the run; a
        // later field of the same type tries again.
        if (definition)
            currentSchema->types[typeRef] = std::move(definition);
        else
            currentSchema->types.erase(typeRef);
    }
}

std::shared_ptr<SchemaTypeDefinition> JsonSchemaGenerator::Define(
    const TypeInfo* type, const SchemaFieldDefinition& field,
    std::vector<std::shared_ptr<SchemaFieldDefinition>>& pending) {
    auto simple = [type](const char* name) {
        auto definition = std::make_shared<SchemaTypeDefinition>();
        definition->type = name;
        definition->assemblyType = type;
        return definition;
    };
    switch (type->GetValueKind()) {
        case ValueKind::Text:
        case ValueKind::Char: return simple(SchemaTypes::String);
        case ValueKind::SByte:
        case ValueKind::Byte:
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::Int32:
        case ValueKind::UInt32:
        case ValueKind::Int64:
        case ValueKind::UInt64: return simple(SchemaTypes::Integer);
        case ValueKind::Single:
        case ValueKind::Double:
        case ValueKind::Decimal: return simple(SchemaTypes::Decimal);
        case ValueKind::Boolean: return simple(SchemaTypes::Boolean);
        case ValueKind::Enum: {
            auto definition = std::make_shared<EnumSchemaTypeDefinition>();
            definition->type = SchemaTypes::Enum;
            definition->assemblyType = type;
            // With the attribute, an enum member High of value 2 is listed as ("High", "High") and
            // inserted as a string; without it, as ("High", "2") and inserted as an integer.
            const bool asText = field.fieldInfo && field.fieldInfo->HasAttribute<SerializeToJsonAsStringAttribute>();
            definition->insertType = asText ? SchemaTypes::String : SchemaTypes::Integer;
            for (const auto& [name, value] : type->EnumValues())
                definition->values.emplace_back(name, asText ? name : std::to_string(value));
            return definition;
        }
        default: break;
    }
    if (IsSequence(type)) {
        auto definition = std::make_shared<ArraySchemaTypeDefinition>();
        definition->type = SchemaTypes::Array;
        definition->assemblyType = type;
        // The element takes over the field's title, so an error about the element type can still
        // name the field. With no FieldInfo, its flags stay false.
        definition->element = MakeField(field.title, PossibleTypes(type->ItemType(), false), nullptr);
        pending.push_back(definition->element);
        return definition;
    }
    if (type->GetValueKind() == ValueKind::Object && type->IsClass()) {
        auto definition = std::make_shared<ComplexSchemaTypeDefinition>();
        definition->type = SchemaTypes::Object;
        definition->assemblyType = type;
        for (const auto* member : JsonUtility::GetSerializableFields(type)) {
            // Read before the types are collected, because it makes PossibleTypes list the
            // inheriting types even when the declared type is concrete.
            const bool generic = member->HasAttribute<GenericObjectAttribute>();
            auto property = MakeField(member->Name(), PossibleTypes(member->FieldType(), generic), member);
            definition->properties.emplace_back(member->Name(), property);
            pending.push_back(property);
        }
        return definition;
    }
    // Reached by kinds not handled above, including an Object that is not a class. The null makes
    // Process drop this type while the rest of the schema is still built.
    Log::ErrorFormat("[JsonSchemaGenerator] UNKNOWN TYPE {0} of field {1}", GetTypeRefForType(type), field.title);
    return nullptr;
}

}  // namespace Vantorin::Serialization::Json

namespace Vantorin::Serialization::JsonSchema {

// Judges the kind as given, without unwrapping: Int32 passes, but a Nullable of Int32 does not,
// nor do Boolean, Char or enums. Null is refused.
bool NumericType::Contains(const ::Engine::TypeInfo* type) {
    if (!type) return false;
    switch (type->GetValueKind()) {
        case ::Engine::ValueKind::Byte:
        case ::Engine::ValueKind::SByte:
        case ::Engine::ValueKind::UInt16:
        case ::Engine::ValueKind::UInt32:
        case ::Engine::ValueKind::UInt64:
        case ::Engine::ValueKind::Int16:
        case ::Engine::ValueKind::Int32:
        case ::Engine::ValueKind::Int64:
        case ::Engine::ValueKind::Decimal:
        case ::Engine::ValueKind::Double:
        case ::Engine::ValueKind::Single: return true;
        default: return false;
    }
}

}  // namespace Vantorin::Serialization::JsonSchema
