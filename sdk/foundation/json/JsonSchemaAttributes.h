/*
 * Attributes that attach schema metadata to reflected fields. Those deriving from
 * JsonSchemaAttribute name the keyword they stand for, while a value, where there is one, is a
 * plain member of the concrete type, so a reader needs that type and not just the base. Attributes
 * with a precondition also implement IJsonAttributeValidation, a separate base that has to be
 * reached by a cast. Constructors only store their arguments; a precondition is tested when
 * Validate is called.
 */
#pragma once

#include "platform/core/Color.h"
#include "platform/runtime/TypeRegistry.h"

#include <memory>
#include <string>
#include <vector>

// Field data carrying JSON-schema keywords, read by the schema generator and the tools that edit
// configurations outside the app.
namespace Vantorin::Serialization::JsonSchema {

// The values are fixed explicitly, so reordering the names does not change them. A numeric
// comparison puts Basic (3) above Advanced (2).
enum class DisplayFidelityLevel { All = 0, Default = 1, Advanced = 2, Basic = 3 };

// Whether an attribute may stand on a field of the given type.
class IJsonAttributeValidation {
public:
    virtual ~IJsonAttributeValidation() = default;
    // What the answer depends on is up to the implementer: the limits judge the field's type,
    // while JsonMultipleOfAttribute ignores the type and judges its own value.
    virtual bool Validate(const ::Engine::TypeInfo* type) const = 0;
};

// A schema attribute: the keyword it stands for.
struct JsonSchemaAttribute : ::Engine::Attribute {
    // The answer can depend on the instance, as it does for the limits, so it cannot be cached per
    // attribute type.
    virtual std::string SchemaPropertyName() const = 0;
};

// Editor property markers that hold further attributes; several may stand on one field.
struct JsonMultiPropertyAttribute : JsonSchemaAttribute {
    // Ownership is shared and the attributes are const: one nested attribute may sit in several
    // lists, and none can change it through this pointer. No constructor here fills the list, so
    // it starts empty.
    std::vector<std::shared_ptr<const ::Engine::Attribute>> customAttributesList;
};
struct JsonStringMultiPropertyAttribute : JsonMultiPropertyAttribute {
    // Editors mark values breaking the limit in this colour.
    ::Engine::Color highlightColor{1.0f, 0.0f, 0.0f, 1.0f};
};

// The value kinds the numeric limits accept.
struct NumericType {
    static bool Contains(const ::Engine::TypeInfo* type);
};

struct JsonTitleAttribute : JsonSchemaAttribute {
    explicit JsonTitleAttribute(std::string title) : Title(std::move(title)) {}
    std::string Title;
    std::string SchemaPropertyName() const override { return "title"; }
};

// Derives from Attribute directly, so unlike the title it has no SchemaPropertyName, and a search
// for JsonSchemaAttribute passes over it.
struct JsonDescriptionAttribute : ::Engine::Attribute {
    explicit JsonDescriptionAttribute(std::string description) : Description(std::move(description)) {}
    std::string Description;
};

// A numeric limit: keyword chosen by exclusiveness.
struct JsonLimitAttribute : JsonMultiPropertyAttribute, IJsonAttributeValidation {
    JsonLimitAttribute(float value, bool exclusive) : Value(value), Exclusive(exclusive) {}
    float Value;
    bool Exclusive;
    bool Validate(const ::Engine::TypeInfo* type) const override { return NumericType::Contains(type); }
};

// JsonMinimumAttribute(1) gives "minimum", which admits 1 itself; JsonMinimumAttribute(1, true)
// gives "exclusiveMinimum", for which 1 is already too low.
struct JsonMinimumAttribute : JsonLimitAttribute {
    explicit JsonMinimumAttribute(float value, bool exclusive = false) : JsonLimitAttribute(value, exclusive) {}
    std::string SchemaPropertyName() const override { return Exclusive ? "exclusiveMinimum" : "minimum"; }
};
struct JsonMaximumAttribute : JsonLimitAttribute {
    explicit JsonMaximumAttribute(float value, bool exclusive = false) : JsonLimitAttribute(value, exclusive) {}
    std::string SchemaPropertyName() const override { return Exclusive ? "exclusiveMaximum" : "maximum"; }
};
// Has keywords of its own, so a field can carry this bound beside a plain minimum without the two
// sharing a name.
struct JsonAlgorithmMinimumAttribute : JsonLimitAttribute {
    explicit JsonAlgorithmMinimumAttribute(float value, bool exclusive = false)
        : JsonLimitAttribute(value, exclusive) {}
    std::string SchemaPropertyName() const override {
        return Exclusive ? "algorithmExclusiveMinimum" : "algorithmMinimum";
    }
};
struct JsonAlgorithmMaximumAttribute : JsonLimitAttribute {
    explicit JsonAlgorithmMaximumAttribute(float value, bool exclusive = false)
        : JsonLimitAttribute(value, exclusive) {}
    std::string SchemaPropertyName() const override {
        return Exclusive ? "algorithmExclusiveMaximum" : "algorithmMaximum";
    }
};

struct JsonMultipleOfAttribute : JsonMultiPropertyAttribute, IJsonAttributeValidation {
    explicit JsonMultipleOfAttribute(float value) : Value(value) {}
    float Value;
    std::string SchemaPropertyName() const override { return "multipleOf"; }
    // The step must be positive: 0.5 passes, while 0, -1 and NaN fail the comparison. The field's
    // type plays no part.
    bool Validate(const ::Engine::TypeInfo*) const override { return Value > 0.0f; }
};

struct JsonMinLengthAttribute : JsonStringMultiPropertyAttribute {
    explicit JsonMinLengthAttribute(int minLength) : MinLength(minLength) {}
    int MinLength;
    std::string SchemaPropertyName() const override { return "minLength"; }
};
struct JsonMaxLengthAttribute : JsonStringMultiPropertyAttribute {
    explicit JsonMaxLengthAttribute(int maxLength) : MaxLength(maxLength) {}
    int MaxLength;
    std::string SchemaPropertyName() const override { return "maxLength"; }
};
struct JsonPatternAttribute : JsonStringMultiPropertyAttribute {
    explicit JsonPatternAttribute(std::string pattern) : Pattern(std::move(pattern)) {}
    std::string Pattern;
    std::string SchemaPropertyName() const override { return "pattern"; }
};

// The text is edited as a multi-line area.
struct JsonTextAreaAttribute : ::Engine::Attribute {};

struct JsonAlgorithmDeviationAttribute : JsonMultiPropertyAttribute {
    explicit JsonAlgorithmDeviationAttribute(float value) : Value(value) {}
    float Value;
    std::string SchemaPropertyName() const override { return "algorithmDeviation"; }
};
struct JsonAlgorithmPercentageDeviationAttribute : JsonMultiPropertyAttribute {
    explicit JsonAlgorithmPercentageDeviationAttribute(float value) : Value(value) {}
    float Value;
    std::string SchemaPropertyName() const override { return "algorithmPercentageDeviation"; }
};

// The field must not be changed remotely.
struct JsonDisableRemoteChangesAttribute : JsonMultiPropertyAttribute {
    std::string SchemaPropertyName() const override { return "disableRemoteChanges"; }
};

struct JsonDisplayFidelityAttribute : JsonMultiPropertyAttribute {
    explicit JsonDisplayFidelityAttribute(DisplayFidelityLevel value) : Value(value) {}
    DisplayFidelityLevel Value;
    std::string SchemaPropertyName() const override { return "displayFidelityLevel"; }
};

}  // namespace Vantorin::Serialization::JsonSchema
