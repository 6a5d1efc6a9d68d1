/*
 * Joins the parser, the serializer and the deserializer into single calls. Both directions
 * register the foundation types before any value is walked, and text input becomes a property tree
 * first, so text and trees share one path to objects.
 */
#include "sdk/foundation/json/Json.h"

#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin {

std::string Json::SerializeToString(const void* value, const Engine::TypeInfo* type, bool prettyPrint) {
    RegisterFoundationTypes();
    JsonSerializationArgs args;
    JsonSerializer::Serialize(value, type, {}, nullptr, args);
    return prettyPrint ? JsonUtility::PrettyPrintJson(*args.builder) : std::move(*args.builder);
}

std::shared_ptr<void> Json::DeserializeFromPropertyTree(const Engine::TypeInfo* type,
                                                        const std::shared_ptr<PropertyTree>& tree,
                                                        StringNullTreatment treatment,
                                                        const Engine::TypeInfo** madeType) {
    RegisterFoundationTypes();
    DeserializationArgs args;
    args.stringNullTreatment = treatment;
    return JsonDeserializer::DeserializeFromPropertyTree(type, tree, args, madeType);
}

std::shared_ptr<void> Json::DeserializeFromString(const Engine::TypeInfo* type, std::string_view input,
                                                  StringNullTreatment treatment, const Engine::TypeInfo** madeType) {
    // Cleared here as well, because text that does not parse returns before the tree form gets to
    // clear it.
    if (madeType) *madeType = nullptr;
    const auto tree = GetPropertyTreeFromJson(input);
    if (!tree) {
        // Unparsable text is logged and gives null; it does not throw.
        Log::Error("Can't deserialize as object");
        return nullptr;
    }
    return DeserializeFromPropertyTree(type, tree, treatment, madeType);
}

void Json::GetContainerFromJson(std::string_view) { throw NotSupportedException(); }

}  // namespace Vantorin
