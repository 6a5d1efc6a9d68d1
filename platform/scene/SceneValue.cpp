// The one file of the module that includes the JSON library: it is slow to compile.
#include "platform/scene/SceneValue.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Engine {
namespace {

// Deep enough for any hierarchy an author writes; shallow enough that the recursive code that walks
// the tree afterwards cannot run out of stack.
constexpr std::size_t kMaxDepth = 256;

// Builds the tree straight from the parser's events: no intermediate JSON document.
class TreeBuilder {
public:
    using json = nlohmann::json;

    // Set once the outermost value is complete.
    std::optional<SceneValue> root;
    std::string error;

    bool null() { return Add(SceneValue()); }
    bool boolean(bool v) { return Add(SceneValue(v)); }
    bool number_integer(json::number_integer_t v) { return Add(SceneValue(static_cast<std::int64_t>(v))); }
    // JSON integers above the int64 maximum become doubles, so 9223372036854775808 is kept as a
    // number but reads as a float, not an integer.
    bool number_unsigned(json::number_unsigned_t v) {
        if (v > static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return Add(SceneValue(static_cast<double>(v)));
        return Add(SceneValue(static_cast<std::int64_t>(v)));
    }
    bool number_float(json::number_float_t v, const json::string_t&) { return Add(SceneValue(static_cast<double>(v))); }
    bool string(json::string_t& v) { return Add(SceneValue(std::move(v))); }
    bool binary(json::binary_t&) { return Fail("binary values are not supported"); }
    bool start_object(std::size_t) { return Open(SceneValue(SceneValue::Object{})); }
    // Held until its value arrives, which may be after a whole nested container has opened and
    // closed.
    bool key(json::string_t& k) {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(SceneValue(SceneValue::Array{})); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto end = what.find("] "); !what.empty() && what.front() == '[' && end != std::string::npos)
            what.erase(0, end + 2);
        return Fail(what);
    }

private:
    // Returning false makes the parser stop. The first message is kept, as it is closest to the
    // cause.
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    // Pushes a key slot for arrays too, so both stacks stay the same height and Close can pop them
    // together.
    bool Open(SceneValue container) {
        if (open_.size() >= kMaxDepth) return Fail("nested more than " + std::to_string(kMaxDepth) + " levels deep");
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    // A container joins its parent only when complete. Popping first makes the parent the top
    // again, with the key it was waiting on.
    bool Close() {
        SceneValue done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return Add(std::move(done));
    }
    // Places a finished value: as the root when nothing is open, at the end of an open array, or
    // under the pending key of an open object.
    bool Add(SceneValue v) {
        if (open_.empty()) {
            root = std::move(v);
            return true;
        }
        SceneValue& top = open_.back();
        if (top.IsArray()) {
            top.AsArray().push_back(std::move(v));
            return true;
        }
        auto& members = top.AsObject();
        std::string& key = keys_.back();
        // A repeated key replaces the value but keeps its first place: {"a":1,"b":2,"a":3} gives a
        // = 3, then b = 2. Member order is otherwise that of the text.
        for (auto& member : members)
            if (member.first == key) {
                member.second = std::move(v);
                return true;
            }
        members.emplace_back(std::move(key), std::move(v));
        return true;
    }

    std::vector<SceneValue> open_;
    std::vector<std::string> keys_;  // the pending key of each open object (unused for arrays)
};

}  // namespace

// A linear search. Null means no such key or not an object at all; a key whose value is JSON null
// still gives a pointer, to a value of kind Null.
const SceneValue* SceneValue::Find(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (const auto& member : AsObject())
        if (member.first == key) return &member.second;
    return nullptr;
}

// Worded with an article to fit after "got" in error lines.
const char* SceneValue::Describe(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a bool";
        case Kind::Int: return "an integer";
        case Kind::Float: return "a number";
        case Kind::String: return "a string";
        case Kind::Array: return "a list";
        case Kind::Object: return "an object";
    }
    return "a value";
}

// `error` is written on failure only. Text that breaks off or nests too deep gives no partial
// tree.
std::optional<SceneValue> SceneValue::Parse(std::string_view text, std::string& error) {
    TreeBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const std::exception& e) {
        // An exception bypasses Fail, so its text replaces whatever message was there.
        builder.error = e.what();
    }
    if (!ok || !builder.root) {
        error = builder.error.empty() ? "not valid JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.root);
}

}  // namespace Engine
