/*
 * Checks data values against the kind a field expects, converts them, and words the error lines.
 * The reader holds the current type name and field path, which Nested extends and restores as
 * reading descends. Each Read function reports a mismatch through the reader and returns false,
 * writing its output only once the whole value has passed. Empty references are assigned at once,
 * while named ones go to the concrete reader's Defer.
 */
#include "platform/scene/FieldReader.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace Engine {
namespace {

// The value itself when it is short, so an error line shows what was written.
std::string Shown(const SceneValue& value) {
    switch (value.kind()) {
        case SceneValue::Kind::Bool: return value.AsBool() ? "true" : "false";
        case SceneValue::Kind::Int: return std::to_string(value.AsInt());
        case SceneValue::Kind::Float: {
            std::ostringstream out;
            // Keeps the decimal point a '.' whatever the global locale is.
            out.imbue(std::locale::classic());
            out << value.AsNumber();
            return out.str();
        }
        case SceneValue::Kind::String: {
            const std::string& s = value.AsString();
            // A string of 41 characters is cut to its first 40 plus "...", which keeps the line
            // short.
            return "the string '" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "'";
        }
        default: return value.Describe();
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(const std::string& text, Color32& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts opaque, so the six-digit form leaves it at 255: "#FF8000" gives 255, 128, 0,
    // 255.
    std::uint8_t parts[4] = {0, 0, 0, 255};
    // Runs once per digit pair: i reaches 2 for 7 characters and 3 for 9, so the lo index stays
    // inside the text.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        parts[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = Color32(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

}  // namespace

std::string FieldReader::Where() const {
    std::string where = "field '" + fieldPath_ + "'";
    if (!typeName_.empty()) where += " on " + typeName_;
    return where;
}

void FieldReader::Error(std::string_view message) { Report(Where() + ": " + std::string(message)); }

void FieldReader::WrongKind(std::string_view expected, const SceneValue& got) {
    Error("expected " + std::string(expected) + ", got " + Shown(got));
}

void FieldReader::UnknownField(std::string_view name) {
    // The unknown name was never pushed as a Nested, so it is joined here: "levels[2]" and "sped"
    // give "levels[2].sped".
    std::string path = fieldPath_.empty() ? std::string(name) : fieldPath_ + "." + std::string(name);
    std::string detail = "unknown field '" + path + "'";
    if (!typeName_.empty()) detail += " on " + typeName_;
    ReportUnknownField(std::move(detail));
}

// The old length is taken before the name is appended, and the destructor cuts back to it. Nested
// objects must therefore end in reverse order of creation, as scopes do, and BeginType must not
// clear the path while one is alive.
FieldReader::Nested::Nested(FieldReader& reader, std::string_view name)
    : reader_(reader), length_(reader.fieldPath_.size()) {
    if (!reader_.fieldPath_.empty()) reader_.fieldPath_ += '.';
    reader_.fieldPath_ += name;
}

FieldReader::Nested::Nested(FieldReader& reader, std::size_t index)
    : reader_(reader), length_(reader.fieldPath_.size()) {
    reader_.fieldPath_ += "[" + std::to_string(index) + "]";
}

FieldReader::Nested::~Nested() { reader_.fieldPath_.resize(length_); }

void FieldReader::Reference(const SceneValue& value, Assign assign) {
    // Clearing needs no lookup, so it happens now. AssignRef accepts a null object without a
    // problem to report, which is why the result and text are dropped.
    if (value.IsNull() || (value.IsString() && value.AsString().empty())) {
        std::string unused;
        assign(nullptr, nullptr, unused);
        return;
    }
    if (!value.IsString()) {
        WrongKind("an object path ('/Parent/Child') or an id ('#name')", value);
        return;
    }
    // Where() is taken now because the path will have moved on by the time the reference is
    // resolved.
    Defer(value.AsString(), Where(), std::move(assign));
}

namespace SceneFields {

bool ReadBool(const SceneValue& value, bool& out, FieldReader& reader) {
    if (!value.IsBool()) {
        reader.WrongKind("true or false", value);
        return false;
    }
    out = value.AsBool();
    return true;
}

bool ReadInteger(const SceneValue& value, std::int64_t min, std::int64_t max, std::int64_t& out, FieldReader& reader) {
    if (!value.IsInt()) {
        reader.WrongKind("an integer", value);
        return false;
    }
    std::int64_t v = value.AsInt();
    // Compared in 64 bits before the caller narrows: 300 for an 8-bit unsigned field is refused
    // against 0 to 255 instead of wrapping to 44.
    if (v < min || v > max) {
        reader.Error(std::to_string(v) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) +
                     ")");
        return false;
    }
    out = v;
    return true;
}

bool ReadNumber(const SceneValue& value, double& out, FieldReader& reader) {
    if (!value.IsNumber()) {
        reader.WrongKind("a number", value);
        return false;
    }
    // Handed over as a double; ReadValue checks that it still fits once narrowed to the field's
    // type.
    out = value.AsNumber();
    return true;
}

bool ReadString(const SceneValue& value, std::string& out, FieldReader& reader) {
    if (!value.IsString()) {
        reader.WrongKind("a string", value);
        return false;
    }
    out = value.AsString();
    return true;
}

bool ReadFloats(const SceneValue& value, float* out, int count, FieldReader& reader) {
    auto expected = "a list of " + std::to_string(count) + " numbers";
    if (!value.IsArray() || value.AsArray().size() != static_cast<std::size_t>(count)) {
        reader.WrongKind(expected, value);
        return false;
    }
    // Room for four values, so count must not exceed 4. Filling this first keeps `out` unchanged
    // when a later item is bad.
    float v[4] = {};
    for (int i = 0; i < count; ++i) {
        const SceneValue& item = value.AsArray()[static_cast<std::size_t>(i)];
        // Tested after narrowing, since 1e39 is finite as a double but infinite as a float.
        if (!item.IsNumber() || !std::isfinite(static_cast<float>(item.AsNumber()))) {
            reader.WrongKind(expected, value);
            return false;
        }
        v[i] = static_cast<float>(item.AsNumber());
    }
    for (int i = 0; i < count; ++i) out[i] = v[i];
    return true;
}

bool ReadQuaternion(const SceneValue& value, Quaternion& out, FieldReader& reader) {
    float euler[3] = {};
    // ReadFloats would also refuse a wrong length, but this message tells the writer that degrees
    // are expected, not four quaternion components.
    if (!value.IsArray() || value.AsArray().size() != 3) {
        reader.WrongKind("Euler angles in degrees, [x, y, z]", value);
        return false;
    }
    if (!ReadFloats(value, euler, 3, reader)) return false;
    out = Quaternion::Euler(euler[0], euler[1], euler[2]);
    return true;
}

bool ReadColor(const SceneValue& value, Color& out, FieldReader& reader) {
    const char* expected = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\"";
    if (value.IsString()) {
        Color32 c;
        if (!ParseHexColor(value.AsString(), c)) {
            reader.WrongKind(expected, value);
            return false;
        }
        out = Color(c);
        return true;
    }
    if (value.IsArray() && (value.AsArray().size() == 3 || value.AsArray().size() == 4)) {
        // Three numbers leave alpha at 1. Components are not clamped, so a list may hold values
        // above 1.
        float v[4] = {0, 0, 0, 1};
        if (!ReadFloats(value, v, static_cast<int>(value.AsArray().size()), reader)) return false;
        out = Color(v[0], v[1], v[2], v[3]);
        return true;
    }
    reader.WrongKind(expected, value);
    return false;
}

bool ReadColor32(const SceneValue& value, Color32& out, FieldReader& reader) {
    const char* expected = "a colour: [r, g, b], [r, g, b, a] of 0 to 255 or \"#RRGGBB(AA)\"";
    if (value.IsString()) {
        if (!ParseHexColor(value.AsString(), out)) {
            reader.WrongKind(expected, value);
            return false;
        }
        return true;
    }
    if (value.IsArray() && (value.AsArray().size() == 3 || value.AsArray().size() == 4)) {
        std::uint8_t v[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < value.AsArray().size(); ++i) {
            const SceneValue& item = value.AsArray()[i];
            // Checked before the cast to 8 bits, which would wrap 256 to 0. Only integers pass, so
            // the 0 to 1 fractions that ReadColor takes are refused here.
            if (!item.IsInt() || item.AsInt() < 0 || item.AsInt() > 255) {
                reader.WrongKind(expected, value);
                return false;
            }
            v[i] = static_cast<std::uint8_t>(item.AsInt());
        }
        out = Color32(v[0], v[1], v[2], v[3]);
        return true;
    }
    reader.WrongKind(expected, value);
    return false;
}

}  // namespace SceneFields
}  // namespace Engine
