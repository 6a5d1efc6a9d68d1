#pragma once

#include "sdk/foundation/json/JsonTypes.h"

#include <string>

namespace Vantorin {

// Writes values of registered types as JSON by walking their fields.
class JsonSerializer {
public:
    // Appends the value at `value` (of type `type`; null for no value) to args.builder, after `key`
    // and ":" when a key is given. `field` is the field that holds the value, if any.
    static void Serialize(const void* value, const ::Engine::TypeInfo* type, const std::string& key,
                          const ::Engine::FieldInfo* field, const JsonSerializationArgs& args);

    // The text of a scalar value as written into JSON, unquoted.
    static std::string ObjectValueToString(const void* value, const ::Engine::TypeInfo* type);
    // The reverse of writing from generic data: stores the object's fields marked GenericObjectAttribute,
    // and its polymorphic ones, into the provider's tree under `path` (a primitive as its
    // "core_InstanceValue" text, an object with its "core_InstanceType", a list as "0", "1", ...).
    static void FillGenericDataForObject(const void* object, const ::Engine::TypeInfo* type,
                                         IGenericDataProvider& provider, const std::string& path = {});
    // The type name written as "core_InstanceType".
    static std::string EncodedTypeName(const ::Engine::TypeInfo* type);
};

}  // namespace Vantorin
