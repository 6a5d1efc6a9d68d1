/*
 * Turns values described by the type registry into JSON text, and stores chosen fields as text in
 * a provider's tree so that they can be written from there later. Serialize puts down an optional
 * key and passes the value to SerializeValue, which picks a form by value kind; objects go on to
 * WriteObject, which calls Serialize again for its fields. The whole walk appends to the one
 * string behind args.builder, while currentPath gains a segment at each level.
 * FillGenericDataForObject stores values under the same names and paths, so WriteGenericData finds
 * them by the path the walk has reached.
 */
#include "sdk/foundation/json/JsonSerializer.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Decimal.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TimeSpan.h"
#include "platform/runtime/Utf8.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

namespace Vantorin {
namespace {

using Engine::TypeInfo;
using Engine::ValueKind;

// A Reference is unwrapped once, so a shared pointer to an abstract class counts as polymorphic. A
// list of such pointers does not; the list branch asks again with its element type. Null gives
// false, which lets callers pass an item type unchecked.
bool IsPolymorphicDeclaration(const TypeInfo* declared) {
    if (!declared) return false;
    if (declared->GetValueKind() == ValueKind::Reference) declared = declared->ItemType();
    return declared && declared->IsAbstract();
}

// A JSON member name has to be a single piece of text. Decimal, DateTime and TimeSpan fall to the
// default and are refused as keys, although ObjectValueToString can print them.
bool IsDictionaryKeyKind(ValueKind kind) {
    switch (kind) {
        case ValueKind::Text:
        case ValueKind::Enum:
        case ValueKind::Boolean:
        case ValueKind::Char:
        case ValueKind::SByte:
        case ValueKind::Byte:
        case ValueKind::Int16:
        case ValueKind::UInt16:
        case ValueKind::Int32:
        case ValueKind::UInt32:
        case ValueKind::Int64:
        case ValueKind::UInt64:
        case ValueKind::Single:
        case ValueKind::Double: return true;
        default: return false;
    }
}

// The scan returns the first name with the stored number, so when two names share a number the
// earlier entry wins. A number without a name comes back as digits, for example 7 gives "7", so no
// value is lost.
std::string EnumName(const void* value, const TypeInfo* type) {
    const std::int64_t number = type->ReadEnum(value);
    for (const auto& [name, entry] : type->EnumValues())
        if (entry == number) return name;
    return std::to_string(number);
}

// This lookup and the next run again for each object, and WriteObject tests the result for null,
// so a registry without the type just skips the matching branch.
const TypeInfo* ICustomType() { return Engine::TypeRegistry::Instance().Of<ICustomJsonSerialization>(); }
const TypeInfo* TreeType() { return Engine::TypeRegistry::Instance().Of<PropertyTree>(); }

// The three forms are tried in order: a property tree, an object that serializes itself, then a
// walk over the fields. The first two return early and ignore withTypeMember. `object` must point
// to an instance of exactly `type`, because the pointer casts below start from that type.
void WriteObject(const void* object, const TypeInfo* type, bool withTypeMember, const JsonSerializationArgs& args) {
    std::string& out = *args.builder;
    if (const TypeInfo* tree = TreeType(); tree && tree->IsAssignableFrom(type)) {
        JsonParser::AppendJson(*static_cast<const PropertyTree*>(type->CastPointer(const_cast<void*>(object), tree)),
                               out);
        return;
    }
    if (const TypeInfo* custom = ICustomType(); custom && custom->IsAssignableFrom(type)) {
        auto* serializable =
            static_cast<ICustomJsonSerialization*>(type->CastPointer(const_cast<void*>(object), custom));
        const auto written = serializable->Serialize();
        // The key and colon may already be in the output, so an object that returns no tree still
        // has to put a value after them.
        if (written)
            JsonParser::AppendJson(*written, out);
        else
            out += "null";
        return;
    }
    // An object that keeps generic data serves it to its own fields.
    const JsonSerializationArgs* fieldArgs = &args;
    JsonSerializationArgs withProvider;
    // A provider already in args is kept, so objects nested inside a provider are served from the
    // outer one's tree. The caller's args are const, hence the copy; it is declared outside the if
    // because fieldArgs points to it throughout the field loop. The copy shares the same output
    // string.
    if (const TypeInfo* provider = Engine::TypeRegistry::Instance().Of<IGenericDataProvider>();
        !args.dataProvider && provider && provider->IsAssignableFrom(type)) {
        withProvider = args;
        withProvider.dataProvider =
            static_cast<IGenericDataProvider*>(type->CastPointer(const_cast<void*>(object), provider));
        fieldArgs = &withProvider;
    }
    out += '{';
    bool first = true;
    // The type name goes ahead of the fields and clears `first`, so the first field gets its
    // comma: {"core_InstanceType":"Tests.Json.Square, JsonTests","side":2}.
    if (withTypeMember) {
        out += "\"";
        out += EncodedTypeKey;
        out += "\":\"";
        JsonUtility::AppendEscaped(JsonSerializer::EncodedTypeName(type), out);
        out += '"';
        first = false;
    }
    for (const auto* field : JsonUtility::GetSerializableFields(type, args.dontSerializeFieldAttributesTypes)) {
        // The skip has to come before the comma is written, or a field that is left out would
        // leave a stray comma behind.
        if (field->HasAttribute<DeserializeOnlyAttribute>()) continue;
        if (!first) out += ',';
        first = false;
        const auto* alias = field->GetAttribute<SerializeToJsonAsAttribute>();
        const std::string& name = alias ? alias->Alias : field->Name();
        // An inherited field belongs to the base part of the object, which may lie at another
        // address than the whole, so the pointer is moved to the declaring type before the field's
        // address is taken.
        const void* declaring = type->CastPointer(const_cast<void*>(object), field->DeclaringType());
        // The same name serves as JSON key and as path segment. A field aliased "name" is
        // therefore looked up in generic data as "name", not under its C++ name.
        JsonSerializer::Serialize(field->Address(declaring), field->FieldType(), name, field,
                                  fieldArgs->GoDeeper(name));
    }
    out += '}';
}

// List elements and dictionary values arrive without a field, so for them just the first test can
// ask for the type name. With a field, its attributes or an abstract declared type are enough,
// since a reader could not tell from the declaration which class to create.
bool TypeMemberRequired(const TypeInfo* actual, const Engine::FieldInfo* field, bool elementOfPolymorphicList) {
    if (elementOfPolymorphicList || actual->FindAttribute<EncodeInstanceTypeToJsonAttribute>()) return true;
    if (!field) return false;
    if (field->HasAttribute<EncodeInstanceTypeToJsonAttribute>() || field->HasAttribute<GenericObjectAttribute>())
        return true;
    return IsPolymorphicDeclaration(field->FieldType());
}

void SerializeValue(const void* value, const TypeInfo* type, const Engine::FieldInfo* field,
                    const JsonSerializationArgs& args, bool elementOfPolymorphicList);

// `data` is the subtree stored for a value of `type`: a primitive's text under "core_InstanceValue", a
// list's elements under "0", "1", ..., anything else the object as written.
void WriteGenericValue(const PropertyTree& data, const TypeInfo* type, const Engine::FieldInfo* field,
                       std::string& out) {
    // An optional is stored in the same layout as the value it holds, so the remaining choices are
    // made on the inner type.
    if (type->GetValueKind() == ValueKind::Nullable) type = type->ItemType();
    const auto kind = type->GetValueKind();
    // A list tree that carries its own value cell is not walked by index; it goes through the text
    // rules below.
    if ((kind == ValueKind::List || kind == ValueKind::Array) && !data.GetProperty(EncodedValueKey)) {
        out += '[';
        // The tree holds no element count, so the loop ends at the first index without a subtree.
        // An empty tree gives "[]".
        for (std::size_t i = 0;; ++i) {
            const auto element = data.GetPropertyTree(std::to_string(i));
            if (!element) break;
            if (i > 0) out += ',';
            // Elements get no field, so a quoting attribute on the list field does not reach them.
            WriteGenericValue(*element, type->ItemType(), nullptr, out);
        }
        out += ']';
        return;
    }
    const auto value = data.GetProperty(EncodedValueKey);
    // Without a value cell the subtree is a stored object and is copied whole, including its type
    // name.
    if (!value) return JsonParser::AppendJson(data, out);
    const std::string& text = value->Value();
    // For quoting, a mark on the field works for any kind, while a mark on the type is consulted
    // for enums alone.
    const bool asString = (field && field->HasAttribute<SerializeToJsonAsStringAttribute>()) ||
                          (kind == ValueKind::Enum && type->FindAttribute<SerializeToJsonAsStringAttribute>());
    if (kind == ValueKind::Text || kind == ValueKind::DateTime || kind == ValueKind::TimeSpan || asString) {
        out += '"';
        JsonUtility::AppendEscaped(text, out);
        out += '"';
    } else if (text.empty()) {
        // Nothing at all would be invalid JSON here, so an empty text, as stored for an empty
        // optional, becomes false for a Boolean and 0 for the rest.
        out += kind == ValueKind::Boolean ? "false" : "0";
    } else if (kind == ValueKind::Enum && !JsonParser::IsJsonNumber(text)) {
        // Enums are stored by name but written by number unless quoted: "Fast" in an enum with
        // Fast = 2 gives 2. A name the enum does not have leaves 0.
        std::int64_t number = 0;
        for (const auto& [name, entry] : type->EnumValues())
            if (name == text) number = entry;
        out += std::to_string(number);
    } else if (kind == ValueKind::Boolean ? (text == "true" || text == "false") : JsonParser::IsJsonNumber(text)) {
        out += text;
    } else {
        // Written as it stands, the text would break the document around it.
        Log::ErrorFormat("Could not serialize generic data of the {0}", field ? field->Name() : type->FullName());
        out += kind == ValueKind::Boolean ? "false" : "0";
    }
}

// currentPath already ends in this field's name, because WriteObject went one level deeper before
// the call. Having no provider and having no data at the path give the same null.
void WriteGenericData(const Engine::FieldInfo* field, const JsonSerializationArgs& args) {
    const auto data = args.dataProvider ? args.dataProvider->GetGenericData(args.currentPath) : nullptr;
    if (!data) {
        *args.builder += "null";
        return;
    }
    WriteGenericValue(*data, field->FieldType(), field, *args.builder);
}

// Appends exactly the value, without key or comma, which are the caller's work. The value may be
// null; `field` is null for list elements and dictionary entries.
void SerializeValue(const void* value, const TypeInfo* type, const Engine::FieldInfo* field,
                    const JsonSerializationArgs& args, bool elementOfPolymorphicList) {
    std::string& out = *args.builder;
    // This test comes before the null check and before any look at the value: with a provider at
    // hand, a marked field is written from stored data, whatever the object holds in memory.
    if (field && field->HasAttribute<GenericObjectAttribute>() && args.dataProvider)
        return WriteGenericData(field, args);
    if (!value || !type) {
        out += "null";
        return;
    }
    const bool asString = field && field->HasAttribute<SerializeToJsonAsStringAttribute>();
    const auto& ops = type->Operations();
    switch (type->GetValueKind()) {
        case ValueKind::Text:
            out += '"';
            JsonUtility::AppendEscaped(*static_cast<const std::string*>(value), out);
            out += '"';
            return;
        case ValueKind::Enum:
            if (asString || type->FindAttribute<SerializeToJsonAsStringAttribute>()) {
                out += '"';
                JsonUtility::AppendEscaped(EnumName(value, type), out);
                out += '"';
            } else {
                out += std::to_string(type->ReadEnum(value));
            }
            return;
        case ValueKind::DateTime:
        case ValueKind::TimeSpan: out += '"' + JsonSerializer::ObjectValueToString(value, type) + '"'; return;
        case ValueKind::Nullable:
            // hasValue is asked first, so the inner pointer is requested just for an optional that
            // holds something. The field is passed on, which keeps its quoting attribute in force
            // for the inner value.
            if (!ops.hasValue(value)) {
                out += "null";
                return;
            }
            return SerializeValue(ops.emplace(const_cast<void*>(value)), type->ItemType(), field, args,
                                  elementOfPolymorphicList);
        case ValueKind::Reference: {
            // Holding the shared pointer keeps the object alive until WriteObject has returned.
            const auto shared = ops.share(value);
            if (!shared) {
                // An absent polymorphic value may still live in generic data.
                if (args.dataProvider && field && IsPolymorphicDeclaration(type)) return WriteGenericData(field, args);
                out += "null";
                return;
            }
            const TypeInfo* actual = Engine::TypeRegistry::Instance().Of(*ops.dynamicType(value));
            // A derived type the registry does not know is written as the declared one.
            const void* object = actual ? shared.get() : ops.pointee(value);
            if (!actual) actual = type->ItemType();
            return WriteObject(object, actual, TypeMemberRequired(actual, field, elementOfPolymorphicList), args);
        }
        case ValueKind::Object:
            return WriteObject(value, type, TypeMemberRequired(type, field, elementOfPolymorphicList), args);
        case ValueKind::List:
        case ValueKind::Array: {
            if (!ops.size) break;
            const TypeInfo* item = type->ItemType();
            // The decision rests on the declared element type, so in a polymorphic list each
            // non-null element is written with its type name, even if all are of one class.
            const bool polymorphic = IsPolymorphicDeclaration(item);
            out += '[';
            const std::size_t count = ops.size(value);
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0) out += ',';
                // The index becomes a path segment, so the second element of "shapes" is at
                // "shapes/1", the layout StoreGenericList uses as well.
                SerializeValue(ops.at(const_cast<void*>(value), i), item, nullptr, args.GoDeeper(i), polymorphic);
            }
            out += ']';
            return;
        }
        case ValueKind::Dictionary: {
            const TypeInfo* keyType = type->KeyType();
            // One unsuitable key type rules out the whole dictionary: it is logged and written as
            // null rather than as an object with unusable names.
            if (!IsDictionaryKeyKind(keyType->GetValueKind())) {
                Log::ErrorFormat("Type {0} can't be used as a key in serialized dictionary!", keyType->FullName());
                out += "null";
                return;
            }
            out += '{';
            bool first = true;
            ops.forEach(value, [&](const void* key, const void* entry) {
                if (!first) out += ',';
                first = false;
                const std::string keyText = keyType->GetValueKind() == ValueKind::Enum
                                                ? EnumName(key, keyType)
                                                : JsonSerializer::ObjectValueToString(key, keyType);
                const std::string quotedKey = "\"" + JsonUtility::Escape(keyText) + "\"";
                // The key is passed with its quotes, which Serialize detects and copies unchanged.
                // An empty key text still arrives as two quote characters, so it is not mistaken
                // for "no key".
                JsonSerializer::Serialize(entry, type->ItemType(), quotedKey, nullptr, args.GoDeeper(keyText));
            });
            out += '}';
            return;
        }
        default: {
            const std::string text = JsonSerializer::ObjectValueToString(value, type);
            if (asString)
                out += '"' + text + '"';
            else
                out += text;
            return;
        }
    }
    Log::ErrorFormat("Unable to parse object {0} of type {1} with key {2}", type->FullName(), type->FullName(),
                     field ? field->Name() : std::string());
}

}  // namespace

// An empty key means a bare value, as at the root. A key containing a quote character is taken to
// be quoted already; other keys get quotes but no escaping, so count becomes "count": before the
// value.
void JsonSerializer::Serialize(const void* value, const TypeInfo* type, const std::string& key,
                               const Engine::FieldInfo* field, const JsonSerializationArgs& args) {
    std::string& out = *args.builder;
    if (!key.empty()) {
        if (key.find('"') != std::string::npos)
            out += key;
        else
            out += '"' + key + '"';
        out += ':';
    }
    SerializeValue(value, type, field, args, false);
}

// The memory is read purely by the kind `type` reports, so the two must agree. Kinds without a
// text of their own end in the default, which yields the escaped type name.
std::string JsonSerializer::ObjectValueToString(const void* value, const TypeInfo* type) {
    if (!value || !type) return "null";
    switch (type->GetValueKind()) {
        case ValueKind::Boolean: return *static_cast<const bool*>(value) ? "true" : "false";
        // A character is written as its code unit, so 'A' gives 65, without quotes.
        case ValueKind::Char: return std::to_string(static_cast<unsigned>(*static_cast<const char16_t*>(value)));
        case ValueKind::SByte: return Engine::Number::ToString(*static_cast<const std::int8_t*>(value));
        case ValueKind::Byte: return Engine::Number::ToString(*static_cast<const std::uint8_t*>(value));
        case ValueKind::Int16: return Engine::Number::ToString(*static_cast<const std::int16_t*>(value));
        case ValueKind::UInt16: return Engine::Number::ToString(*static_cast<const std::uint16_t*>(value));
        case ValueKind::Int32: return Engine::Number::ToString(*static_cast<const std::int32_t*>(value));
        case ValueKind::UInt32: return Engine::Number::ToString(*static_cast<const std::uint32_t*>(value));
        case ValueKind::Int64: return Engine::Number::ToString(*static_cast<const std::int64_t*>(value));
        case ValueKind::UInt64: return Engine::Number::ToString(*static_cast<const std::uint64_t*>(value));
        // Shortest text that reads back to the same value.
        case ValueKind::Single: return Engine::Number::ToString(*static_cast<const float*>(value), "R");
        case ValueKind::Double: return Engine::Number::ToString(*static_cast<const double*>(value), "R");
        case ValueKind::Decimal: return static_cast<const Engine::Decimal*>(value)->ToString();
        case ValueKind::DateTime: return static_cast<const Engine::DateTime*>(value)->ToString("s");
        case ValueKind::TimeSpan: return static_cast<const Engine::TimeSpan*>(value)->ToString("c");
        case ValueKind::Enum: return EnumName(value, type);
        case ValueKind::Text: return JsonUtility::Escape(*static_cast<const std::string*>(value));
        case ValueKind::Nullable:
            if (!type->Operations().hasValue(value)) return "null";
            return ObjectValueToString(type->Operations().emplace(const_cast<void*>(value)), type->ItemType());
        default: return JsonUtility::Escape(type->FullName());
    }
}

// Keeps the type name and the assembly, as in "Tests.Json.Circle, JsonTests", and drops the rest
// of the qualified name.
std::string JsonSerializer::EncodedTypeName(const TypeInfo* type) {
    return Utility::ReflectionUtility::StripAssemblyFullyQualifiedTypeName(type->AssemblyQualifiedName());
}

}  // namespace Vantorin

// ---- generic data: values into the provider's tree ----

namespace Vantorin {
namespace {

// An empty tree in place of whatever stood at `path`, so that a value filled twice is not mixed with
// the one before.
std::shared_ptr<PropertyTree> FreshGenericData(IGenericDataProvider& provider, const std::string& path) {
    // Splits at the last slash: "shapes/2" gives the parent "shapes" and the key "2", while a path
    // without a slash hangs directly on the root tree. Returns null when there is no parent to
    // attach to.
    const auto slash = path.rfind('/');
    const std::string key = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto parent =
        slash == std::string::npos ? provider.GenericData() : provider.GetOrCreateGenericData(path.substr(0, slash));
    if (!parent) return nullptr;
    // The key may hold a cell or a subtree from before, and either would clash with the new tree,
    // so both are removed.
    parent->RemovePropertyTree(key);
    parent->RemoveProperty(key);
    auto fresh = std::make_shared<PropertyTree>();
    parent->AddPropertyTree(key, fresh);
    return fresh;
}

void StoreGenericValue(const void* value, const TypeInfo* type, const Engine::FieldInfo* field,
                       IGenericDataProvider& provider, const std::string& path);

void StoreGenericList(const void* value, const TypeInfo* type, IGenericDataProvider& provider,
                      const std::string& path) {
    const auto& ops = type->Operations();
    if (!value || !ops.size) {
        Log::Error("Array is null");
        return;
    }
    const TypeInfo* item = type->ItemType();
    // Clearing the list's own node first drops elements of a longer earlier list: storing one
    // element over three leaves just "0". It also gives an empty list a tree, so it is written as
    // [] and not as null.
    FreshGenericData(provider, path);
    const std::size_t count = ops.size(value);
    for (std::size_t i = 0; i < count; ++i) {
        const void* element = ops.at(const_cast<void*>(value), i);
        if (item->GetValueKind() == ValueKind::Reference && !item->Operations().share(element)) {
            Log::Error("Array element is null");
            continue;
        }
        StoreGenericValue(element, item, nullptr, provider, path + "/" + std::to_string(i));
    }
}

void StoreGenericValue(const void* value, const TypeInfo* type, const Engine::FieldInfo* field,
                       IGenericDataProvider& provider, const std::string& path) {
    switch (type->GetValueKind()) {
        case ValueKind::Nullable:
            if (!type->Operations().hasValue(value)) {
                // An empty optional is recorded as an empty text, which replaces the earlier value
                // at the path.
                if (const auto tree = FreshGenericData(provider, path)) tree->AddProperty(EncodedValueKey, "");
                return;
            }
            return StoreGenericValue(type->Operations().emplace(const_cast<void*>(value)), type->ItemType(), field,
                                     provider, path);
        case ValueKind::List:
        case ValueKind::Array: return StoreGenericList(value, type, provider, path);
        case ValueKind::Reference:
        case ValueKind::Object: {
            // The object as the serialiser writes it, with its type, so that the reader can make it again.
            const void* object = value;
            const TypeInfo* actual = type;
            std::shared_ptr<void> shared;
            if (type->GetValueKind() == ValueKind::Reference) {
                shared = type->Operations().share(value);
                if (!shared) return;
                actual = Engine::TypeRegistry::Instance().Of(*type->Operations().dynamicType(value));
                object = actual ? shared.get() : type->Operations().pointee(value);
                if (!actual) actual = type->ItemType();
            }
            try {
                JsonSerializationArgs args;
                // Fresh args give this object a string of its own and no outer provider or path.
                // The type member is switched off because the name is added to the tree below,
                // which also covers objects that write themselves.
                WriteObject(object, actual, false, args);
                const auto written = JsonParser::ParseJsonToPropertyTree(*args.builder);
                // The old data is replaced only after writing and parsing have finished, so an
                // exception from either leaves the provider's tree as it was.
                auto tree = FreshGenericData(provider, path);
                if (!tree || !written) return;
                // Added before the merge so that the type name comes first in the stored object.
                tree->AddProperty(EncodedTypeKey, JsonSerializer::EncodedTypeName(actual));
                tree->Update(*written);
            } catch (const std::exception&) {
                Log::ErrorFormat("Unable to serialize generic object object {0} of type {1}", path, actual->FullName());
            }
            return;
        }
        // A dictionary has no layout in generic data; it is logged and nothing is stored.
        case ValueKind::Dictionary:
            Log::ErrorFormat("Unable to serialize generic object object {0} of type {1}", path, type->FullName());
            return;
        default: {
            // Plain text is stored raw, because WriteGenericValue escapes it when writing; escaped
            // here too, a quote would come out escaped twice. An enum is stored by name.
            const std::string text = type->GetValueKind() == ValueKind::Text
                                         ? *static_cast<const std::string*>(value)
                                         : JsonSerializer::ObjectValueToString(value, type);
            if (const auto tree = FreshGenericData(provider, path)) tree->AddProperty(EncodedValueKey, text);
            (void)field;
            return;
        }
    }
}

}  // namespace

// Selects the fields marked generic and those of abstract type; ordinary fields stay out of the
// tree. A non-empty `path` is put in front of each name, so "a" and "level" give "a/level".
void JsonSerializer::FillGenericDataForObject(const void* object, const TypeInfo* type, IGenericDataProvider& provider,
                                              const std::string& path) {
    for (const auto* field : JsonUtility::GetSerializableFields(type)) {
        const bool generic =
            field->HasAttribute<GenericObjectAttribute>() || IsPolymorphicDeclaration(field->FieldType());
        if (!generic) continue;
        const auto* alias = field->GetAttribute<SerializeToJsonAsAttribute>();
        // The alias must be used here as in WriteObject, or the stored value would lie at a path
        // the writer does not ask for.
        const std::string& name = alias ? alias->Alias : field->Name();
        const void* declaring = type->CastPointer(const_cast<void*>(object), field->DeclaringType());
        StoreGenericValue(field->Address(declaring), field->FieldType(), field, provider,
                          path.empty() ? name : path + "/" + name);
    }
    // The provider is told once, after the last field. Bringing its stored text up to date is left
    // to its own UpdateIfDirty.
    provider.MarkDirty();
}

}  // namespace Vantorin
