#pragma once

#include "sdk/foundation/json/JsonTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Vantorin {

// Text to tree and back. The reader is lenient in the ways SDK documents have always relied on; each
// leniency is pinned by the test named (Json_test.cpp):
// - a text cut inside an object, an array or a string gives what was read, and `end` is the text's
//   length; an array whose "]" never came is read as an object, its last unclosed value dropped
//   (JsonTextTest.RoundTripsAndTheWritersOrder);
// - an empty text is an empty object; an empty array entry ("[1,,3]") is left out and the next keeps its
//   index (JsonTextTest.RoundTripsAndTheWritersOrder);
// - an unquoted value that is no number, true, false or null ("tru", "01", "NaN") is kept as a string,
//   with an error line (JsonTextTest.NumberGrammarAndImproperValues);
// - a key met again in one object keeps its first member and goes through the exception routine
//   (JsonTextTest.ARepeatedKeyKeepsTheFirstMemberAndIsReported);
// - blanks inside "\u" escapes are skipped, and a UTF-16 half without its partner becomes U+FFFD
//   (JsonTextTest.EscapesReadAndWritten);
// - an object closed by "]" is an array and an array closed by "}" an object; commas without a member
//   between them, a key with no value, vertical tabs and form feeds as blanks, escapes in unquoted
//   values, an object wrapped in a second pair of braces and text after the closing bracket are all
//   passed over (JsonTextTest.TheReadersOtherLeniencies).
// Its one limit of its own is the nesting depth, so that no text can exhaust the stack
// (JsonTextTest.NestingIsBoundedAndNoInputBreaksTheReader).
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
