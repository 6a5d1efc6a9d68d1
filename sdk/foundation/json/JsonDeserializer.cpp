/*
 * Builds objects of registered types from property trees, guided by their type descriptions.
 * DeserializeFromPropertyTree settles the type, creates an instance and passes it to Fill, which
 * branches on the kind of value; members then go through ParseAndSetFieldValue for text cells or
 * SetFromTree for child trees, so nesting is handled by recursion. One DeserializationArgs travels
 * by reference through the whole run with the null treatment and the field cache. Values are
 * written in place through untyped pointers, so a pointer must always match the TypeInfo beside
 * it. Text that does not fit its field is logged and the remaining members are still filled.
 */
#include "sdk/foundation/json/JsonDeserializer.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Decimal.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TimeSpan.h"
#include "platform/runtime/Utf8.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <algorithm>
#include <limits>

namespace Vantorin {
namespace {

using Engine::NumberStyles;
using Engine::TypeInfo;
using Engine::ValueKind;

// A cell that is not a JsonProperty counts as a string, so ParseAndSetFieldValue reports it when
// it meets an object or list field instead of passing over it as a JSON null.
JsonObjectType KindOf(const StringProperty& cell) {
    const auto* json = dynamic_cast<const JsonProperty*>(&cell);
    return json ? json->ObjectType : JsonObjectType::String;
}

// T must be the storage type behind `target`. The value is parsed into a local first, so a failure
// leaves the target as it was.
template <class T>
bool ParseNumber(const std::string& text, void* target, NumberStyles styles) {
    T value{};
    if (!Engine::Number::TryParse(text, styles, Engine::CultureInfo::InvariantCulture(), value)) return false;
    *static_cast<T*>(target) = value;
    return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The casts matter: std::tolower is undefined for a negative char, which bytes above 0x7F can
    // be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A key of a list entry, read as an invariant-culture integer.
bool TryIndex(const std::string& key, std::size_t& index) {
    std::int32_t value = 0;
    // A negative number is refused before the cast, which would otherwise turn -1 into a huge
    // index. `index` is written only on success.
    if (!Engine::Number::TryParse(key, value) || value < 0) return false;
    index = static_cast<std::size_t>(value);
    return true;
}

// Null means that the tree gives no type of its own, and the caller then keeps the type it asked
// for.
const TypeInfo* NamedType(const PropertyTree& tree) {
    const auto* cell = tree.Properties()->Find(EncodedTypeKey);
    if (!cell || (*cell)->Value().empty()) return nullptr;
    return Utility::ReflectionUtility::GetTypeIncludingFormerNames((*cell)->Value());
}

// The result is dropped on purpose of the flow: ParseAndSetFieldValue has already logged a
// failure, and the other members still get their turn.
void SetProperty(const TypeInfo* type, void* target, const StringProperty& cell, const std::string& name,
                 DeserializationArgs& args) {
    JsonDeserializer::ParseAndSetFieldValue(type, target, cell, name, args.stringNullTreatment);
}

void FillObject(const TypeInfo* type, void* object, const std::shared_ptr<PropertyTree>& tree,
                DeserializationArgs& args);

// Lists grow to the largest index; entries that are not indices are skipped with a warning.
void FillList(const TypeInfo* type, void* list, const PropertyTree& tree, DeserializationArgs& args) {
    const auto& ops = type->Operations();
    const TypeInfo* item = type->ItemType();
    std::size_t length = ops.size(list);
    // Used only in the measuring loops. The filling loops call TryIndex directly, so a bad key is
    // warned about once and not twice.
    auto indexOf = [&](const std::string& key, std::size_t& index) {
        if (TryIndex(key, index)) return true;
        Log::WarningFormat("Skipping list element with key '{0}', which is not a valid index", key);
        return false;
    };
    std::size_t index = 0;
    // A bound on the growth: an index far beyond the entries would make a huge list from a short text.
    const std::size_t limit =
        std::max<std::size_t>(length, tree.Properties()->size() + tree.PropertyTrees()->size()) * 16 + 1024;
    // For an empty list and three entries the limit is 3 * 16 + 1024 = 1072: key "1071" grows the
    // list to 1072 elements, while "1072" does not count towards the length and is passed over
    // below.
    for (const auto& [key, cell] : *tree.Properties())
        if (indexOf(key, index) && index < limit) length = std::max(length, index + 1);
    for (const auto& [key, child] : *tree.PropertyTrees())
        if (indexOf(key, index) && index < limit) length = std::max(length, index + 1);
    // Resized once, before any element address is taken, since growing later could move the
    // elements. The list is never shortened here, and indices that no key names keep what resize
    // gave them.
    if (length > ops.size(list)) ops.resize(list, length);
    for (const auto& [key, cell] : *tree.Properties())
        if (TryIndex(key, index) && index < ops.size(list))
            SetProperty(item, ops.at(list, index), *cell, "array[" + key + "]", args);
    for (const auto& [key, child] : *tree.PropertyTrees())
        if (TryIndex(key, index) && index < ops.size(list))
            JsonDeserializer::SetFromTree(item, ops.at(list, index), child, args);
}

// Unlike a list, an array takes its length from the number of entries and not from the largest
// key. With keys "0" and "5" the length is 2: element 0 is filled, element 1 keeps what resize
// left there, and "5" is never looked up.
void FillArray(const TypeInfo* type, void* array, const PropertyTree& tree, DeserializationArgs& args) {
    const auto& ops = type->Operations();
    const TypeInfo* item = type->ItemType();
    const std::size_t length = tree.Properties()->size() + tree.PropertyTrees()->size();
    ops.resize(array, length);
    for (std::size_t i = 0; i < length; ++i) {
        const std::string key = std::to_string(i);
        // Keys are matched as exact text here, and a cell wins over a child tree with the same
        // key.
        if (const auto* cell = tree.Properties()->Find(key))
            SetProperty(item, ops.at(array, i), **cell, "array[" + key + "]", args);
        else if (const auto* child = tree.PropertyTrees()->Find(key))
            JsonDeserializer::SetFromTree(item, ops.at(array, i), *child, args);
    }
}

// Keys are parsed with the same rules as scalar values, so a bool-keyed map takes both "true" and
// "TRUE" as the same key. An entry whose key does not parse is logged and left out, and the others
// are still added.
void FillDictionary(const TypeInfo* type, void* dictionary, const PropertyTree& tree, DeserializationArgs& args) {
    const auto& ops = type->Operations();
    const TypeInfo* keyType = type->KeyType();
    auto keyOf = [&](const std::string& text) -> std::shared_ptr<void> {
        // The parser writes into existing storage, so a key object is made first. The shared
        // pointer keeps it alive until getOrAdd has used it.
        auto key = keyType->CreateInstance();
        if (key && JsonDeserializer::TryParseValueType(keyType, key.get(), text)) return key;
        Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", std::string("key"), text);
        return nullptr;
    };
    for (const auto& [key, cell] : *tree.Properties())
        if (const auto k = keyOf(key))
            SetProperty(type->ItemType(), ops.getOrAdd(dictionary, k.get()), *cell, key, args);
    for (const auto& [key, child] : *tree.PropertyTrees())
        if (const auto k = keyOf(key))
            JsonDeserializer::SetFromTree(type->ItemType(), ops.getOrAdd(dictionary, k.get()), child, args);
}

// Fills `target` (a value of `type`) from the tree without resetting it first.
void Fill(const TypeInfo* type, void* target, const std::shared_ptr<PropertyTree>& tree, DeserializationArgs& args) {
    const auto& ops = type->Operations();
    switch (type->GetValueKind()) {
        case ValueKind::Object: return FillObject(type, target, tree, args);
        case ValueKind::List: return FillList(type, target, *tree, args);
        // An array type without a resize operation is left untouched.
        case ValueKind::Array:
            if (ops.resize) FillArray(type, target, *tree, args);
            return;
        case ValueKind::Dictionary: return FillDictionary(type, target, *tree, args);
        // The nullable is given a value before the tree is read, so even an empty tree leaves it
        // holding one.
        case ValueKind::Nullable: return Fill(type->ItemType(), ops.emplace(target), tree, args);
        case ValueKind::Reference: {
            // The tree can name a type derived from the declared one, so the real type is needed
            // to cast the untyped pointer correctly before it is assigned.
            const TypeInfo* made = nullptr;
            auto object = JsonDeserializer::DeserializeFromPropertyTree(type->ItemType(), tree, args, &made);
            // The two failures differ: when no object could be made the reference is emptied, but
            // when the object made is of an unrelated type the reference keeps its old value and
            // the mismatch is logged.
            if (!object || !made) return ops.assign(target, nullptr);
            auto asDeclared = made->CastTo(object, type->ItemType());
            if (!asDeclared) {
                Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", type->FullName(),
                                 made->FullName());
                return;
            }
            ops.assign(target, asDeclared);
            return;
        }
        default: return;  // a scalar has no members to take from a tree
    }
}

void FillObject(const TypeInfo* type, void* object, const std::shared_ptr<PropertyTree>& tree,
                DeserializationArgs& args) {
    auto& registry = Engine::TypeRegistry::Instance();
    // A type with its own deserialization takes over completely: its fields are not filled here
    // and its deserialization callback is not called from here.
    if (const TypeInfo* custom = registry.Of<ICustomJsonSerialization>(); custom && custom->IsAssignableFrom(type)) {
        static_cast<ICustomJsonSerialization*>(type->CastPointer(object, custom))->Deserialize(tree);
        return;
    }
    for (const auto& [key, cell] : *tree->Properties()) {
        const auto* field = JsonDeserializer::GetFieldForKey(type, key, args);
        // Keys without a matching field are skipped silently, and fields without a key keep the
        // value they already have.
        if (!field) continue;
        // The field may belong to a base class that sits at another offset within the object, so
        // the pointer is moved to the declaring type before the field's address is taken.
        void* declaring = type->CastPointer(object, field->DeclaringType());
        // Passes the field's name and not the key, so a logged error names the field even when the
        // key was an alias.
        SetProperty(field->FieldType(), field->Address(declaring), *cell, field->Name(), args);
    }
    for (const auto& [key, child] : *tree->PropertyTrees()) {
        const auto* field = JsonDeserializer::GetFieldForKey(type, key, args);
        if (!field) continue;
        void* declaring = type->CastPointer(object, field->DeclaringType());
        JsonDeserializer::SetFromTree(field->FieldType(), field->Address(declaring), child, args);
    }
    // Runs last, so the callback sees the fields already filled. Objects nested by value or by
    // reference are filled within the loop above, so their callbacks come before their owner's.
    if (const TypeInfo* callback = registry.Of<IDeserializationCallback>();
        callback && callback->IsAssignableFrom(type))
        static_cast<IDeserializationCallback*>(type->CastPointer(object, callback))->OnDeserialization(nullptr);
}

}  // namespace

std::shared_ptr<void> JsonDeserializer::DeserializeFromPropertyTree(const TypeInfo* type,
                                                                    const std::shared_ptr<PropertyTree>& tree,
                                                                    DeserializationArgs& args,
                                                                    const TypeInfo** madeType) {
    // Cleared first, so that each failing exit below leaves it null.
    if (madeType) *madeType = nullptr;
    if (!tree) {
        Exceptions::Throw(Engine::ArgumentException("Property tree cannot be null (Parameter 'propertyTree')"));
        return nullptr;
    }
    const TypeInfo* treeType = Engine::TypeRegistry::Instance().Of<PropertyTree>();
    // A type named in the tree replaces the requested one without a check that the two are
    // related; callers compare them afterwards through CastTo. A request for a PropertyTree is the
    // exception: it gets the tree itself unless the named type is a property tree too.
    if (const TypeInfo* named = NamedType(*tree)) {
        if (type == treeType && !treeType->IsAssignableFrom(named)) {
            if (madeType) *madeType = treeType;
            return tree;
        }
        type = named;
    }
    // Checked only after the name lookup, so a null `type` is accepted when the tree names one.
    if (!type) {
        Exceptions::Throw(
            Engine::ArgumentException("Type cannot be null when deserializing object (Parameter 'type')"));
        return nullptr;
    }
    // This is the caller's own tree and not a copy, so later changes show through both pointers.
    if (type == treeType) {
        if (madeType) *madeType = treeType;
        return tree;
    }
    auto instance = type->CreateInstance();
    if (!instance) {
        Log::ErrorFormat("Can't create an instance of type {0}", type->FullName());
        return nullptr;
    }
    // Members that do not parse do not undo the object: it is returned with whatever could be
    // filled.
    Fill(type, instance.get(), tree, args);
    if (madeType) *madeType = type;
    return instance;
}

// Replaces a member's value from a child tree, where Fill alone would add to the old one. Arrays
// and references need no reset, as FillArray sizes the array itself and a reference receives a
// newly made object. A scalar that meets a tree keeps its value.
void JsonDeserializer::SetFromTree(const TypeInfo* type, void* target, const std::shared_ptr<PropertyTree>& tree,
                                   DeserializationArgs& args) {
    const auto& ops = type->Operations();
    switch (type->GetValueKind()) {
        case ValueKind::Object:
        case ValueKind::List:
        case ValueKind::Dictionary:
        case ValueKind::Nullable:
            // A new value: what the tree leaves out takes the type's own defaults.
            if (ops.reset) ops.reset(target);
            return Fill(type, target, tree, args);
        case ValueKind::Array:
        case ValueKind::Reference: return Fill(type, target, tree, args);
        default: return;
    }
}

// `target` must be the storage that `type` describes. Number, boolean, date and enum targets are
// written only on success, so a false result leaves their old value in place.
bool JsonDeserializer::TryParseValueType(const TypeInfo* type, void* target, const std::string& text) {
    constexpr auto integer = NumberStyles::Integer;
    constexpr auto any = NumberStyles::Any;
    switch (type->GetValueKind()) {
        case ValueKind::Text: *static_cast<std::string*>(target) = text; return true;
        case ValueKind::Boolean: {
            const auto trimmed = TrimBlanks(text);
            if (EqualsIgnoreCase(trimmed, "true"))
                *static_cast<bool*>(target) = true;
            else if (EqualsIgnoreCase(trimmed, "false"))
                *static_cast<bool*>(target) = false;
            else
                return false;
            return true;
        }
        case ValueKind::Char: {
            std::size_t at = 0;
            const char32_t first = text.empty() ? 0 : Engine::Utf8::Next(text, at);
            // A single character is taken literally before numbers are tried: "7" gives the
            // character '7', while "65" is two characters, so it is read as the number 65, which
            // is 'A'. A code point above 0xFFFF does not fit one UTF-16 unit and goes on to the
            // number parse.
            if (!text.empty() && at == text.size() && first <= 0xFFFF) {
                *static_cast<char16_t*>(target) = static_cast<char16_t>(first);
                return true;
            }
            return ParseNumber<std::uint16_t>(text, target, integer);
        }
        case ValueKind::SByte: return ParseNumber<std::int8_t>(text, target, integer);
        case ValueKind::Byte: return ParseNumber<std::uint8_t>(text, target, integer);
        case ValueKind::Int16: return ParseNumber<std::int16_t>(text, target, integer);
        case ValueKind::UInt16: return ParseNumber<std::uint16_t>(text, target, integer);
        case ValueKind::Int32: return ParseNumber<std::int32_t>(text, target, integer);
        case ValueKind::UInt32: return ParseNumber<std::uint32_t>(text, target, integer);
        case ValueKind::Int64: return ParseNumber<std::int64_t>(text, target, integer);
        case ValueKind::UInt64: return ParseNumber<std::uint64_t>(text, target, integer);
        case ValueKind::Single: return ParseNumber<float>(text, target, any);
        case ValueKind::Double: return ParseNumber<double>(text, target, any);
        case ValueKind::Decimal: {
            Engine::Decimal value;
            if (!Engine::Decimal::TryParse(text, value, any)) return false;
            *static_cast<Engine::Decimal*>(target) = value;
            return true;
        }
        case ValueKind::DateTime: {
            Engine::DateTime value;
            if (!Engine::DateTime::TryParse(text, value)) return false;
            *static_cast<Engine::DateTime*>(target) = value;
            return true;
        }
        case ValueKind::TimeSpan: {
            Engine::TimeSpan value;
            if (!Engine::TimeSpan::TryParse(text, value)) return false;
            *static_cast<Engine::TimeSpan*>(target) = value;
            return true;
        }
        case ValueKind::Enum: {
            std::int64_t number = 0;
            // Numbers are tried before names and are not compared with the declared values, so a
            // number without a name is stored too. Names must match in case, unlike the words for
            // booleans.
            if (Engine::Number::TryParse(text, number)) {
                type->WriteEnum(target, number);
                return true;
            }
            const auto trimmed = TrimBlanks(text);
            for (const auto& [name, value] : type->EnumValues())
                if (name == trimmed) {
                    type->WriteEnum(target, value);
                    return true;
                }
            return false;
        }
        case ValueKind::Nullable: {
            const auto& ops = type->Operations();
            const bool had = ops.hasValue(target);
            if (TryParseValueType(type->ItemType(), ops.emplace(target), text)) return true;
            // A nullable that was empty is emptied again, so a failed parse does not leave it
            // holding a value nobody gave.
            if (!had) ops.reset(target);
            return false;
        }
        default: return false;
    }
}

// True means that there is nothing to report, not that the target changed: a null on a number, or
// an object cell on a list field, also returns true and leaves the value alone.
bool JsonDeserializer::ParseAndSetFieldValue(const TypeInfo* type, void* target, const StringProperty& cell,
                                             const std::string& fieldName, StringNullTreatment treatment) {
    const std::string& text = cell.Value();
    const auto kind = type->GetValueKind();
    // Looks at the text alone and not at the cell's JSON kind. Under another treatment the word is
    // handled like other text: a string field receives "null", and an integer field fails to parse
    // and is logged.
    if (treatment == StringNullTreatment::Default && text == "null") {
        // No value: references, nullables and texts are emptied; other values keep what they hold.
        if (kind == ValueKind::Reference || kind == ValueKind::Nullable || kind == ValueKind::Text)
            type->Operations().reset(target);
        return true;
    }
    if (!type->IsScalar()) {
        // Objects, lists and maps are only made from trees; a JSON null leaves them as they are.
        const auto json = KindOf(cell);
        if (json == JsonObjectType::Null || json == JsonObjectType::Object || json == JsonObjectType::Array)
            return true;
    } else if (TryParseValueType(type, target, text)) {
        return true;
    }
    Log::ErrorFormat("Can't parse and match type for field: {0} with value '{1}'", fieldName, text);
    return false;
}

// Goes through the fields once for each kind of match, so the order of precedence holds across the
// whole type: with field A aliased to "b" and another field named "b", the key "b" reaches the
// latter even if A comes first.
const Engine::FieldInfo* JsonDeserializer::GetFieldForKey(const TypeInfo* type, std::string_view key,
                                                          DeserializationArgs& args) {
    auto cached = args.fieldCache.find(type);
    // The fields of a type are gathered once and kept in `args`, which nested objects share, so a
    // list of a thousand equal items does this once.
    if (cached == args.fieldCache.end())
        cached = args.fieldCache.emplace(type, JsonUtility::GetSerializableFields(type)).first;
    const auto& fields = cached->second;
    for (const auto* field : fields)
        if (field->Name() == key) return field;
    // An empty alias is passed over, since it would otherwise match an empty key.
    for (const auto* field : fields)
        if (const auto* alias = field->GetAttribute<DeserializeOnlyAttribute>();
            alias && !alias->Alias.empty() && alias->Alias == key)
            return field;
    for (const auto* field : fields)
        if (const auto* alias = field->GetAttribute<SerializeToJsonAsAttribute>(); alias && alias->Alias == key)
            return field;
    return nullptr;
}

}  // namespace Vantorin
