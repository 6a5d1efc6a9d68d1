#pragma once

#include "sdk/foundation/json/JsonTypes.h"

#include <memory>
#include <string>

namespace Vantorin {

// Builds values of registered types from trees by walking their fields.
class JsonDeserializer {
public:
    // A new object of `type` (or of the type the tree names in "core_InstanceType"), seen as the type
    // made, which `madeType` receives; the tree itself when a PropertyTree is asked for. Null after a
    // reported error.
    static std::shared_ptr<void> DeserializeFromPropertyTree(const ::Engine::TypeInfo* type,
                                                             const std::shared_ptr<PropertyTree>& tree,
                                                             DeserializationArgs& args,
                                                             const ::Engine::TypeInfo** madeType = nullptr);

    // Fills the value at `target` from the tree, replacing what it held (a struct, list, map, or the
    // object a reference points to).
    static void SetFromTree(const ::Engine::TypeInfo* type, void* target, const std::shared_ptr<PropertyTree>& tree,
                            DeserializationArgs& args);
    // Converts a property's text into the value at `target`; false (after the log line) when it does
    // not convert, and the target is then unchanged.
    static bool ParseAndSetFieldValue(const ::Engine::TypeInfo* type, void* target, const StringProperty& cell,
                                      const std::string& fieldName, StringNullTreatment treatment);
    // The conversion of a text into a scalar, without logging.
    static bool TryParseValueType(const ::Engine::TypeInfo* type, void* target, const std::string& text);

    static const ::Engine::FieldInfo* GetFieldForKey(const ::Engine::TypeInfo* type, std::string_view key,
                                                     DeserializationArgs& args);
};

}  // namespace Vantorin
