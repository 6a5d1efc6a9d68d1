#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

// A parsed data value with JSON's shapes and object members in file order. Scene and template files
// are read into this tree once, so only the parser touches the JSON library and a template can be
// instantiated many times without reading its text again.
class SceneValue {
public:
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };
    using Array = std::vector<SceneValue>;
    using Member = std::pair<std::string, SceneValue>;
    using Object = std::vector<Member>;

    SceneValue() = default;
    explicit SceneValue(bool v) : value_(v) {}
    explicit SceneValue(std::int64_t v) : value_(v) {}
    explicit SceneValue(double v) : value_(v) {}
    explicit SceneValue(std::string v) : value_(std::move(v)) {}
    // Without it a literal would pick the bool constructor.
    explicit SceneValue(const char* v) : value_(std::string(v)) {}
    explicit SceneValue(Array v) : value_(std::move(v)) {}
    explicit SceneValue(Object v) : value_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsInt() const { return kind() == Kind::Int; }
    // An integer or a number with a fraction.
    bool IsNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsArray() const { return kind() == Kind::Array; }
    bool IsObject() const { return kind() == Kind::Object; }

    // Reading the wrong kind is a logic error (std::bad_variant_access): check the kind first.
    bool AsBool() const { return std::get<bool>(value_); }
    std::int64_t AsInt() const { return std::get<std::int64_t>(value_); }
    double AsNumber() const { return IsInt() ? static_cast<double>(AsInt()) : std::get<double>(value_); }
    const std::string& AsString() const { return std::get<std::string>(value_); }
    const Array& AsArray() const { return std::get<Array>(value_); }
    const Object& AsObject() const { return std::get<Object>(value_); }
    Array& AsArray() { return std::get<Array>(value_); }
    Object& AsObject() { return std::get<Object>(value_); }

    // The member `key` of an object; null for a missing key and for values that are not objects.
    const SceneValue* Find(std::string_view key) const;

    // "a bool", "an integer", ... for error lines.
    static const char* Describe(Kind kind);
    const char* Describe() const { return Describe(kind()); }

    // Parses JSON text (a repeated key keeps its last value). Nothing on malformed or too deeply
    // nested input, with `error` telling where.
    static std::optional<SceneValue> Parse(std::string_view text, std::string& error);

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> value_;
};

}  // namespace Engine
