#pragma once

#include "platform/scene/ComponentRegistry.h"

#include <optional>
#include <string_view>
#include <typeindex>

namespace Engine {

// A JSON data file (a tuning table, say) read into a struct registered with
// ComponentRegistry::RegisterStruct, with the field kinds and error lines of scene files:
// "<label>: field 'levels[2].speed' on LevelTable: expected a number, got the string 'fast'".
// Keys the file leaves out keep the struct's defaults. Reference fields have nothing to point at here
// and are reported.
// Outside the class: clang refuses a nested struct's member initialisers in a default argument of
// the enclosing class.
struct DataAssetOptions {
    // Unknown fields as warning lines that do not fail the read: for hand-edited files where a
    // stray key is most often a leftover.
    bool unknownFieldsAsWarnings = false;
};

class DataAsset {
public:
    using Options = DataAssetOptions;

    // The struct, or nothing after any error line (malformed JSON, a top level that is not an
    // object, an unknown field, a value of the wrong kind).
    template <class S>
    static std::optional<S> Read(std::string_view text, std::string_view label, Options options = {}) {
        S out{};
        if (!ReadInto(text, label, out, options)) return std::nullopt;
        return out;
    }

    // The same into `target`; false after any error line, with the fields read before it set.
    template <class S>
    static bool ReadInto(std::string_view text, std::string_view label, S& target, Options options = {}) {
        static_assert(std::is_class_v<S> && std::is_default_constructible_v<S>);
        return ReadStructText(typeid(S), &target, text, label, options);
    }

private:
    friend std::shared_ptr<void> SceneFields::LoadSharedAsset(std::type_index, const std::string&,
                                                              std::shared_ptr<void> (*)(), FieldReader&);
    static bool ReadStructText(std::type_index type, void* target, std::string_view text, std::string_view label,
                               const Options& options);
};

}  // namespace Engine
