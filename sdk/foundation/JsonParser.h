#pragma once

#include "sdk/foundation/JsonTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Vantorin {

// Text to tree and back. The reader is lenient in the ways SDK documents have always relied on (see
// the .cpp); its one limit of its own is the nesting depth, so that no text can exhaust the stack.
class JsonParser {
public:
    static constexpr int MaxNestingDepth = 256;

    // Parses from `start`; `end` receives the index of the closing bracket (or the text's length).
    static std::shared_ptr<PropertyTree> ParseJsonToPropertyTree(std::string_view json, std::size_t start,
                                                                 std::size_t& end);
    static std::shared_ptr<PropertyTree> ParseJsonToPropertyTree(std::string_view json) {
        std::size_t end = 0;
        return ParseJsonToPropertyTree(json, 0, end);
    }
    // The tree of a text that is one JSON object whose outermost bracket closes, with nothing but
    // blanks after it; none for anything else. For outside text about to replace what is stored,
    // where the reader's leniency towards a cut text would store half an answer.
    static std::shared_ptr<PropertyTree> ParseCompleteObject(std::string_view json);
    static bool IsCompleteObject(std::string_view json) { return ParseCompleteObject(json) != nullptr; }
    static std::string GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint = false);
    static void AppendJson(const PropertyTree& tree, std::string& out);

    static bool IsJsonNumber(std::string_view text);
};

class JsonUtility {
public:
    static std::string PrettyPrintJson(std::string_view compact);
    static std::string Escape(std::string_view text);
    static void AppendEscaped(std::string_view text, std::string& out);
    static std::string Enquote(std::string_view text) { return "\"" + std::string(text) + "\""; }

    // The fields the serialiser writes and the deserialiser reads, the type's own first, then its
    // bases'; fields carrying an attribute of exactly one of the ignored types are dropped.
    static std::vector<const ::Engine::FieldInfo*> GetSerializableFields(
        const ::Engine::TypeInfo* type, const std::vector<std::type_index>& ignoredAttributeTypes = {});
};

}  // namespace Vantorin
