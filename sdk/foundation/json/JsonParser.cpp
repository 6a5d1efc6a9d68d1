#include "sdk/foundation/json/JsonParser.h"

#include "platform/runtime/Utf8.h"
#include "sdk/foundation/logging/Log.h"

#include <array>
#include <bit>
#include <charconv>
#include <functional>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace Vantorin {
namespace {

constexpr auto BlankBytes = [] {
    std::array<bool, 256> blank{};
    for (const unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) blank[c] = true;
    return blank;
}();

bool IsBlank(char c) { return BlankBytes[static_cast<unsigned char>(c)]; }

// Bytes that continue an unquoted value: anything but blanks, quotes, escapes and structure.
constexpr auto PlainUnquotedBytes = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (const unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f', '"', '\\', ':', ',', '{', '}', '[', ']'})
        plain[c] = false;
    return plain;
}();

// The index of the first quote or backslash at or after `from`, or the text's length. Eight bytes at a time:
// string contents are most of a document's bytes.
std::size_t EndOfPlainRun(std::string_view json, std::size_t from) {
    const char* text = json.data();
    const std::size_t size = json.size();
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            const std::uint64_t quote = word ^ (ones * '"'), backslash = word ^ (ones * '\\');
            // A byte of zero in either marks a match; the lowest mark is always a true one.
            const std::uint64_t marks = (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
            if (marks) return i + static_cast<std::size_t>(std::countr_zero(marks) >> 3);
        }
    }
    while (i < size && text[i] != '"' && text[i] != '\\') ++i;
    return i;
}

std::string Excerpt(std::string_view json, std::size_t index) {
    const std::size_t from = index >= 10 ? index - 10 : 0;
    return std::string(json.substr(std::min(from, json.size()), 30));
}

std::string CharacterAt(std::string_view json, std::size_t index) {
    std::size_t end = index;
    Engine::Utf8::Next(json, end);
    return std::string(json.substr(index, end - index));
}

[[noreturn]] void Fail(const std::string& message) { throw InvalidJsonFormatException(message); }

// Builds the text of a key or value from raw bytes and decoded UTF-16 escapes; a high surrogate
// waits for its low half, and a half without its partner becomes U+FFFD. The text stays a view of the
// document while it is one unescaped run, as most are, and gets a string of its own at the first
// escape.
struct TextBuilder {
    std::string_view view;
    std::string owned;
    bool isOwned = false;
    char16_t pendingHigh = 0;

    // The text read so far; after Flush for the whole of it.
    std::string_view View() const { return isOwned ? std::string_view(owned) : view; }
    // Takes the text (after Flush); the builder is then cleared or set before its next use.
    std::string Make() { return isOwned ? std::move(owned) : std::string(view); }
    void SetView(std::string_view text) {
        view = text;
        isOwned = false;
        pendingHigh = 0;
    }
    void Clear() {
        view = {};
        if (isOwned) owned.clear();
        isOwned = false;
        pendingHigh = 0;
    }

    void Own() {
        if (isOwned) return;
        owned.assign(view);
        isOwned = true;
    }
    void Flush() {
        if (!pendingHigh) return;
        Own();
        Engine::Utf8::Append(owned, Engine::Utf8::ReplacementCharacter);
        pendingHigh = 0;
    }
    // Bytes of the document itself: a run that follows the last one only widens the view.
    void AppendSource(std::string_view run) {
        if (pendingHigh) Flush();
        if (isOwned) {
            owned.append(run);
        } else if (view.empty()) {
            view = run;
        } else if (view.data() + view.size() == run.data()) {
            view = std::string_view(view.data(), view.size() + run.size());
        } else {
            Own();
            owned.append(run);
        }
    }
    // A decoded character.
    void Append(char c) {
        if (pendingHigh) Flush();
        Own();
        owned += c;
    }
    void AppendUnit(char16_t unit) {
        Own();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            Flush();
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!pendingHigh) return Engine::Utf8::Append(owned, Engine::Utf8::ReplacementCharacter);
            Engine::Utf8::Append(owned, 0x10000 + ((char32_t(pendingHigh) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
            pendingHigh = 0;
        } else {
            Flush();
            Engine::Utf8::Append(owned, unit);
        }
    }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the escape whose backslash is at `i`; returns the index of its last character, or the text's
// length when the text ends right after the backslash.
std::size_t DecodeEscape(std::string_view json, std::size_t i, TextBuilder& out) {
    if (i + 1 >= json.size()) return json.size();
    const char c = json[i + 1];
    switch (c) {
        case '"': out.Append('"'); return i + 1;
        case '\\': out.Append('\\'); return i + 1;
        case '/': out.Append('/'); return i + 1;
        case 'b': out.Append('\b'); return i + 1;
        case 'f': out.Append('\f'); return i + 1;
        case 'n': out.Append('\n'); return i + 1;
        case 'r': out.Append('\r'); return i + 1;
        case 't': out.Append('\t'); return i + 1;
        case 'u': {
            const std::string_view digits = json.substr(i + 2, 4);
            if (digits.size() < 4)
                Fail("The incoming unicode sequence '0x" + std::string(digits) + "' can not be parsed to an integer!");
            std::size_t from = 0, to = digits.size();
            while (from < to && IsBlank(digits[from])) ++from;
            while (to > from && IsBlank(digits[to - 1])) --to;
            unsigned value = 0;
            bool valid = from < to;
            for (std::size_t k = from; k < to && valid; ++k) {
                const int digit = HexDigit(digits[k]);
                valid = digit >= 0;
                value = value * 16 + static_cast<unsigned>(digit);
            }
            if (!valid)
                Fail("The incoming unicode sequence '0x" + std::string(digits) + "' can not be parsed to an integer!");
            out.AppendUnit(static_cast<char16_t>(value));
            return i + 5;
        }
        default: {
            std::size_t next = i + 1;
            const char32_t codePoint = Engine::Utf8::Next(json, next);
            Fail("The incoming character '" + CharacterAt(json, i + 1) + "' (" + std::to_string(codePoint) +
                 ") is not a valid escaped character!");
        }
    }
}

// Reads a quoted text from `from`, just after its opening quote; returns the index of the closing quote,
// or the text's length when the text ends first.
std::size_t ReadQuoted(std::string_view json, std::size_t from, TextBuilder& buffer) {
    std::size_t i = from;
    while (i < json.size()) {
        const std::size_t run = EndOfPlainRun(json, i);
        if (run > i) buffer.AppendSource(json.substr(i, run - i));
        if (run >= json.size() || json[run] == '"') return run;
        i = DecodeEscape(json, run, buffer) + 1;
    }
    return json.size();
}

JsonObjectType Classify(std::string_view text) {
    if (text == "true" || text == "false") return JsonObjectType::Boolean;
    if (text == "null") return JsonObjectType::Null;
    if (JsonParser::IsJsonNumber(text)) return JsonObjectType::Number;
    Log::ErrorFormat(
        "The value {0} is not a proper unescaped value in JSON. This will throw exceptions in future updates",
        std::string(text));
    return JsonObjectType::String;
}

// A fresh tree has no subscribers yet: entries go straight in, and only a clash takes the checked path
// with its report.
void AddValueInto(PropertyTree& tree, std::string key, std::shared_ptr<StringProperty> cell) {
    if (tree.PropertyTrees()->Contains(key) || tree.Properties()->Contains(key))
        tree.AddProperty(key, std::move(cell));
    else
        tree.Properties()->AddAbsent(std::move(key), std::move(cell));
}
void AddTreeInto(PropertyTree& tree, std::string key, std::shared_ptr<PropertyTree> child) {
    if (tree.Properties()->Contains(key) || tree.PropertyTrees()->Contains(key))
        tree.AddPropertyTree(key, std::move(child));
    else
        tree.PropertyTrees()->AddAbsent(std::move(key), std::move(child));
}

// Inside the reader's DocumentArena::FillingScope.
std::shared_ptr<PropertyTree> NewTree(DocumentArena& arena) {
    return std::allocate_shared<PropertyTree>(ArenaAllocator<PropertyTree>(), arena);
}

std::shared_ptr<StringProperty> NewCell(TextBuilder& text, JsonObjectType type) {
    const ArenaAllocator<JsonProperty> allocator;
    if (text.isOwned) return std::allocate_shared<JsonProperty>(allocator, std::in_place, std::move(text.owned), type);
    return std::allocate_shared<JsonProperty>(allocator, std::in_place, text.view, type);
}

// The texts of the array indices that most arrays reach, made once: an element's key is then a view
// that stays valid until its object closes.
class IndexTexts {
public:
    static constexpr std::size_t Count = 4096;

    static const IndexTexts& Get() {
        static const IndexTexts texts;
        return texts;
    }
    std::string_view Of(std::size_t index) const {
        return std::string_view(text_).substr(starts_[index], starts_[index + 1] - starts_[index]);
    }

private:
    IndexTexts() {
        for (std::size_t i = 0; i < Count; ++i) {
            starts_[i] = static_cast<std::uint32_t>(text_.size());
            text_ += std::to_string(i);
        }
        starts_[Count] = static_cast<std::uint32_t>(text_.size());
    }

    std::string text_;
    std::array<std::uint32_t, Count + 1> starts_{};
};

// The key of an array's element: its index as text.
class IndexKey {
public:
    std::string_view Of(std::size_t index) {
        if (index < IndexTexts::Count) return IndexTexts::Get().Of(index);
        const auto written = std::to_chars(digits_, digits_ + sizeof digits_, index);
        return std::string_view(digits_, static_cast<std::size_t>(written.ptr - digits_));
    }
    // A view into the digits written last, which the next index overwrites.
    bool Holds(std::string_view text) const {
        const std::less_equal<const char*> atOrBefore;
        return atOrBefore(digits_, text.data()) && atOrBefore(text.data(), digits_ + sizeof digits_);
    }

private:
    char digits_[24];
};

// Keys are mostly short and differ early: compared inline before the library's compare.
bool SameKey(std::string_view key, std::string_view other) {
    return key.size() == other.size() && (key.empty() || (key[0] == other[0] && key.compare(other) == 0));
}

// What the levels of one read share: the arena, and the members of the objects still open, stacked.
// A waiting member's key is a view of the text, of an index text, or of a key the reader had to
// decode, kept in `decodedKeys` (whose strings never move) until the document is read; the map's
// own key is made from it once, when the object closes.
struct Reader {
    DocumentArena& arena;
    std::vector<std::pair<std::string_view, std::shared_ptr<StringProperty>>> properties;
    std::vector<std::pair<std::string_view, std::shared_ptr<PropertyTree>>> trees;
    std::deque<std::string> decodedKeys;

    std::string_view KeyOf(TextBuilder& key, const IndexKey& indexKey) {
        if (key.isOwned) return decodedKeys.emplace_back(std::move(key.owned));
        if (indexKey.Holds(key.view)) return decodedKeys.emplace_back(key.view);
        return key.view;
    }
};

// The members of one object while it is read. They wait on the reader's stacks, where clashes are
// looked for, and move into the tree's maps in one step once the tree is handed out, so that each map
// is allocated once at its final size. After a clash the members go through the tree's own checked
// path, as they always did.
class OpenObject {
public:
    OpenObject(Reader& reader, PropertyTree& tree, const IndexKey& indexKey)
        : reader_(reader),
          tree_(tree),
          indexKey_(indexKey),
          propertiesFrom_(reader.properties.size()),
          treesFrom_(reader.trees.size()) {}
    OpenObject(const OpenObject&) = delete;
    OpenObject& operator=(const OpenObject&) = delete;
    ~OpenObject() { Drop(); }

    void AddValue(TextBuilder& key, std::shared_ptr<StringProperty> cell) {
        if (!direct_ && !Taken(key.View())) {
            reader_.properties.emplace_back(reader_.KeyOf(key, indexKey_), std::move(cell));
            Indexed(reader_.properties.back().first, reader_.properties.size() - 1 - propertiesFrom_, false);
            return;
        }
        GoDirect();
        AddValueInto(tree_, key.Make(), std::move(cell));
    }
    void AddTree(TextBuilder& key, std::shared_ptr<PropertyTree> child) {
        if (!direct_ && !Taken(key.View())) {
            reader_.trees.emplace_back(reader_.KeyOf(key, indexKey_), std::move(child));
            Indexed(reader_.trees.back().first, reader_.trees.size() - 1 - treesFrom_, true);
            return;
        }
        GoDirect();
        AddTreeInto(tree_, key.Make(), std::move(child));
    }
    // The members go into the tree, which is about to be handed out.
    void Close() {
        auto& properties = reader_.properties;
        auto& trees = reader_.trees;
        const auto propertiesFrom = properties.begin() + static_cast<std::ptrdiff_t>(propertiesFrom_);
        const auto treesFrom = trees.begin() + static_cast<std::ptrdiff_t>(treesFrom_);
        if (propertiesFrom != properties.end()) tree_.Properties()->AddDistinct(propertiesFrom, properties.end());
        if (treesFrom != trees.end()) tree_.PropertyTrees()->AddDistinct(treesFrom, trees.end());
        Drop();
    }

private:
    static constexpr std::size_t IndexedFrom = 16;
    static constexpr std::uint32_t TreeMark = 0x80000000u;

    std::size_t Count() const {
        return reader_.properties.size() - propertiesFrom_ + reader_.trees.size() - treesFrom_;
    }
    std::string_view KeyAt(std::uint32_t slot) const {
        const std::size_t at = (slot & ~TreeMark) - 1;
        return slot & TreeMark ? reader_.trees[treesFrom_ + at].first : reader_.properties[propertiesFrom_ + at].first;
    }
    static std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    bool Taken(std::string_view key) const {
        if (slots_.empty()) {
            for (auto at = reader_.properties.data() + propertiesFrom_,
                      end = at + (reader_.properties.size() - propertiesFrom_);
                 at != end; ++at)
                if (SameKey(at->first, key)) return true;
            for (auto at = reader_.trees.data() + treesFrom_, end = at + (reader_.trees.size() - treesFrom_); at != end;
                 ++at)
                if (SameKey(at->first, key)) return true;
            return false;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = HashOf(key) & mask; slots_[slot] != 0; slot = (slot + 1) & mask)
            if (SameKey(KeyAt(slots_[slot]), key)) return true;
        return false;
    }
    // Large objects index their keys, open addressing at most a quarter full.
    void Indexed(std::string_view key, std::size_t at, bool tree) {
        if (Count() < IndexedFrom) return;
        if (slots_.size() < Count() * 4) return Reindex();
        Insert(key, static_cast<std::uint32_t>(at + 1) | (tree ? TreeMark : 0));
    }
    void Insert(std::string_view key, std::uint32_t value) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = HashOf(key) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = value;
    }
    void Reindex() {
        std::size_t size = 64;
        while (size < Count() * 8) size *= 2;
        slots_.assign(size, 0);
        for (std::size_t i = propertiesFrom_; i < reader_.properties.size(); ++i)
            Insert(reader_.properties[i].first, static_cast<std::uint32_t>(i - propertiesFrom_ + 1));
        for (std::size_t i = treesFrom_; i < reader_.trees.size(); ++i)
            Insert(reader_.trees[i].first, static_cast<std::uint32_t>(i - treesFrom_ + 1) | TreeMark);
    }
    void GoDirect() {
        if (direct_) return;
        Close();
        direct_ = true;
    }
    void Drop() {
        reader_.properties.erase(reader_.properties.begin() + static_cast<std::ptrdiff_t>(propertiesFrom_),
                                 reader_.properties.end());
        reader_.trees.erase(reader_.trees.begin() + static_cast<std::ptrdiff_t>(treesFrom_), reader_.trees.end());
        slots_.clear();
    }

    Reader& reader_;
    PropertyTree& tree_;
    const IndexKey& indexKey_;
    const std::size_t propertiesFrom_;
    const std::size_t treesFrom_;
    bool direct_ = false;
    std::vector<std::uint32_t> slots_;
};

std::shared_ptr<PropertyTree> Parse(std::string_view json, std::size_t start, std::size_t& end, int depth,
                                    Reader& reader);

// One object or array, read from just after its opening bracket to its closing one. The key waiting
// for its value and the value's text are the shared text of keys and values that the reader has always
// had, in two parts, so that a key never needs copying.
class LevelReader {
public:
    LevelReader(std::string_view json, std::size_t start, int depth, Reader& reader)
        : json_(json),
          start_(start),
          depth_(depth),
          reader_(reader),
          tree_(NewTree(reader.arena)),
          arrayMode_(start > 0 && start <= json.size() && json[start - 1] == '['),
          members_(reader, *tree_, indexKey_),
          expectingValue_(arrayMode_) {
        if (arrayMode_) {
            currentKey_.SetView(indexKey_.Of(0));
            hasKey_ = true;
        }
    }

    // The level's tree, or the nested level's when no key stands before it; `end` is the index of
    // the closing bracket (the text's size when there is none).
    std::shared_ptr<PropertyTree> Read(std::size_t& end) {
        end = json_.size();
        if (json_.empty()) return tree_;
        for (std::size_t i = start_; i < json_.size(); ++i) {
            const char c = json_[i];
            if (IsBlank(c)) {
                i = SkipBlanks(i);
                continue;
            }
            ++nonBlank_;
            switch (c) {
                case '"': i = ReadQuotedText(i); break;
                case ':': ReadColon(i); break;
                case ',':
                case '}':
                case ']':
                    if (!EndValue(c)) break;
                    end = i;
                    members_.Close();
                    return tree_;
                case '{':
                case '[': {
                    std::size_t nestedEnd = 0;
                    auto nested = ReadNested(i, nestedEnd);
                    if (!hasKey_) {
                        end = nestedEnd;
                        return nested;
                    }
                    members_.AddTree(currentKey_, std::move(nested));
                    hasKey_ = false;
                    expectingValue_ = false;
                    i = nestedEnd;
                    break;
                }
                default: i = ReadUnquoted(i); break;
            }
        }
        members_.Close();
        return tree_;
    }

private:
    enum class Reading { None, Key, QuotedValue, UnquotedValue };

    // Blanks end an unquoted value; the index returned is the run's last blank.
    std::size_t SkipBlanks(std::size_t i) {
        if (reading_ == Reading::UnquotedValue) reading_ = Reading::None;
        while (i + 1 < json_.size() && IsBlank(json_[i + 1])) ++i;
        return i;
    }

    // A key, or a value where one is expected; the index returned is the closing quote's (past the
    // text's end when the text is cut).
    std::size_t ReadQuotedText(std::size_t i) {
        if (reading_ == Reading::UnquotedValue)
            Fail("JSON error at '" + std::to_string(i) + "' '" + Excerpt(json_, i) +
                 "': Read a '\"' character, but currently parsing unenquoted value, this is not allowed!");
        buffer_.Clear();
        reading_ = expectingValue_ && !valueRead_ ? Reading::QuotedValue : Reading::Key;
        if (reading_ == Reading::Key) currentKey_.Clear();
        i = ReadQuoted(json_, i + 1, reading_ == Reading::Key ? currentKey_ : buffer_);
        if (i >= json_.size()) return i;  // a cut text
        if (reading_ == Reading::Key) {
            currentKey_.Flush();
            hasKey_ = true;
        } else {
            valueRead_ = true;
            valueQuoted_ = true;
            expectingValue_ = false;
        }
        reading_ = Reading::None;
        return i;
    }

    void ReadColon(std::size_t i) {
        if (!hasKey_)
            Fail("JSON error at '" + std::to_string(i) + "' '" + Excerpt(json_, i) +
                 "': Read a ':' character, but there is no key before it.");
        if (reading_ == Reading::UnquotedValue) reading_ = Reading::None;
        expectingValue_ = true;
    }

    // A "," "}" or "]": the value read so far becomes a member. True when `c` closes the level.
    bool EndValue(char c) {
        if (valueRead_ && nonBlank_ >= 2) {
            buffer_.Flush();
            const JsonObjectType type = valueQuoted_ ? JsonObjectType::String : Classify(buffer_.View());
            if (hasKey_) members_.AddValue(currentKey_, NewCell(buffer_, type));
            hasKey_ = false;
        }
        valueRead_ = false;
        reading_ = Reading::None;
        buffer_.Clear();
        if (c == ',') {
            expectingValue_ = arrayMode_;
            if (arrayMode_) {
                currentKey_.SetView(indexKey_.Of(++arrayIndex_));
                hasKey_ = true;
            }
            return false;
        }
        if (c == ']') tree_->SetHasSequentialLayout(true);
        return true;
    }

    std::shared_ptr<PropertyTree> ReadNested(std::size_t i, std::size_t& nestedEnd) {
        if (depth_ >= JsonParser::MaxNestingDepth)
            Fail("JSON error at '" + std::to_string(i) + "' '" + Excerpt(json_, i) + "': Nesting deeper than " +
                 std::to_string(JsonParser::MaxNestingDepth) + " levels is not supported.");
        reading_ = Reading::None;
        valueRead_ = false;
        buffer_.Clear();
        return Parse(json_, i + 1, nestedEnd, depth_ + 1, reader_);
    }

    // A byte of an unquoted value, or the value's first where one is expected; anything else here is
    // an error. The index returned is the last byte taken.
    std::size_t ReadUnquoted(std::size_t i) {
        if (reading_ != Reading::UnquotedValue && !(expectingValue_ && !valueRead_))
            Fail("JSON error at '" + std::to_string(i) + "' '" + Excerpt(json_, i) + "': Read a '" +
                 CharacterAt(json_, i) +
                 "' character, but because currently not parsing neither key, nor value, this is not allowed.");
        if (reading_ != Reading::UnquotedValue) {
            reading_ = Reading::UnquotedValue;
            valueRead_ = true;
            valueQuoted_ = false;
            buffer_.Clear();
        }
        if (json_[i] == '\\') return DecodeEscape(json_, i, buffer_);
        // The rest of a plain run at once: each of its bytes would land here.
        std::size_t run = i + 1;
        while (run < json_.size() && PlainUnquotedBytes[static_cast<unsigned char>(json_[run])]) ++run;
        buffer_.AppendSource(json_.substr(i, run - i));
        nonBlank_ += run - i - 1;
        return run - 1;
    }

    const std::string_view json_;
    const std::size_t start_;
    const int depth_;
    Reader& reader_;
    const std::shared_ptr<PropertyTree> tree_;
    const bool arrayMode_;
    std::size_t arrayIndex_ = 0;
    IndexKey indexKey_;
    OpenObject members_;
    bool hasKey_ = false;
    TextBuilder currentKey_, buffer_;
    Reading reading_ = Reading::None;
    bool expectingValue_;
    bool valueRead_ = false;  // a value is read (or being read) and waits for its "," "}" or "]"
    bool valueQuoted_ = false;
    std::size_t nonBlank_ = 0;
};

std::shared_ptr<PropertyTree> Parse(std::string_view json, std::size_t start, std::size_t& end, int depth,
                                    Reader& reader) {
    LevelReader level(json, start, depth, reader);
    return level.Read(end);
}

void AppendTree(const PropertyTree& tree, std::string& out) {
    const bool sequential = tree.HasSequentialLayout();
    out += sequential ? '[' : '{';
    bool first = true;
    auto member = [&](const std::string& key) {
        if (!first) out += ',';
        first = false;
        if (sequential) return;
        out += '"';
        JsonUtility::AppendEscaped(key, out);
        out += "\":";
    };
    for (const auto& [key, cell] : *tree.Properties()) {
        member(key);
        const StringProperty& stored = *cell;
        const auto* json = typeid(stored) == typeid(JsonProperty) ? static_cast<const JsonProperty*>(&stored)
                                                                  : dynamic_cast<const JsonProperty*>(&stored);
        if (json && !json->EnquoteValue) {
            out += cell->Value();
        } else {
            out += '"';
            JsonUtility::AppendEscaped(cell->Value(), out);
            out += '"';
        }
    }
    for (const auto& [key, child] : *tree.PropertyTrees()) {
        member(key);
        AppendTree(*child, out);
    }
    out += sequential ? ']' : '}';
}

bool NeedsUnicodeEscape(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
           c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

// The whole document goes into one arena, sealed before anyone else sees the tree.
std::shared_ptr<PropertyTree> ParseDocument(std::string_view json, std::size_t start, std::size_t& end) {
    const auto arena = DocumentArena::Create(json.size() - std::min(start, json.size()));
    const DocumentArena::FillingScope filling(*arena);
    Reader reader{*arena, {}, {}, {}};
    reader.properties.reserve(64);
    reader.trees.reserve(64);
    auto tree = Parse(json, start, end, 0, reader);
    arena->Seal();
    return tree;
}

}  // namespace

std::shared_ptr<PropertyTree> JsonParser::ParseJsonToPropertyTree(std::string_view json, std::size_t start,
                                                                  std::size_t& end) {
    return ParseDocument(json, start, end);
}

std::shared_ptr<PropertyTree> JsonParser::ParseCompleteObject(std::string_view json) {
    std::size_t first = 0;
    while (first < json.size() && IsBlank(json[first])) ++first;
    if (first == json.size() || json[first] != '{') return nullptr;
    std::size_t end = 0;
    std::shared_ptr<PropertyTree> tree;
    try {
        tree = ParseDocument(json, 0, end);
    } catch (const InvalidJsonFormatException&) {
        return nullptr;
    }
    // A cut text runs the reader to the end of the text; a closing bracket is always before it.
    if (end >= json.size() || json[end] != '}') return nullptr;
    for (std::size_t i = end + 1; i < json.size(); ++i)
        if (!IsBlank(json[i])) return nullptr;
    return tree;
}

std::string JsonParser::GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint) {
    std::string out;
    AppendTree(tree, out);
    return prettyPrint ? JsonUtility::PrettyPrintJson(out) : out;
}

void JsonParser::AppendJson(const PropertyTree& tree, std::string& out) { AppendTree(tree, out); }

bool JsonParser::IsJsonNumber(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    if (i < n && s[i] == '-') ++i;
    if (i < n && s[i] == '0') {
        ++i;
    } else if (digit(i)) {
        while (digit(i)) ++i;
    } else {
        return false;
    }
    if (i < n && s[i] == '.') {
        if (!digit(++i)) return false;
        while (digit(i)) ++i;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == n;
}

std::string JsonUtility::PrettyPrintJson(std::string_view compact) {
    std::string out;
    out.reserve(compact.size() * 2);
    int depth = 0;
    bool inString = false;
    std::size_t backslashes = 0;
    auto newLine = [&] {
        out += '\n';
        out.append(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    };
    for (const char c : compact) {
        if (inString) {
            out += c;
            if (c == '"' && backslashes % 2 == 0) inString = false;
            backslashes = c == '\\' ? backslashes + 1 : 0;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                backslashes = 0;
                out += c;
                break;
            case '{':
            case '[':
                out += c;
                ++depth;
                newLine();
                break;
            case '}':
            case ']':
                --depth;
                newLine();
                out += c;
                break;
            case ',':
                out += c;
                newLine();
                break;
            case ':': out += ": "; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string JsonUtility::Escape(std::string_view text) {
    std::string out;
    AppendEscaped(text, out);
    return out;
}

void JsonUtility::AppendEscaped(std::string_view text, std::string& out) {
    static const char* const hex = "0123456789abcdef";
    std::size_t i = 0;
    while (i < text.size()) {
        auto plain = [&text](std::size_t k) {
            const auto byte = static_cast<unsigned char>(text[k]);
            return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
        };
        if (plain(i)) {
            std::size_t run = i + 1;
            while (run < text.size() && plain(run)) ++run;
            out.append(text.substr(i, run - i));
            i = run;
            continue;
        }
        const std::size_t from = i;
        const char32_t c = Engine::Utf8::Next(text, i);
        switch (c) {
            case '\b': out += "\\b"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\f': out += "\\f"; continue;
            case '\r': out += "\\r"; continue;
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            default: break;
        }
        if (NeedsUnicodeEscape(c)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        } else {
            out.append(text.substr(from, i - from));
        }
    }
}

std::vector<const Engine::FieldInfo*> JsonUtility::GetSerializableFields(
    const Engine::TypeInfo* type, const std::vector<std::type_index>& ignoredAttributeTypes) {
    std::vector<const Engine::FieldInfo*> result;
    for (const Engine::TypeInfo* walked = type; walked; walked = walked->BaseType()) {
        for (const auto& field : walked->Fields()) {
            if (field.HasAttribute<DontSerializeToJsonAttribute>()) continue;
            const bool named =
                field.HasAttribute<SerializeToJsonAttribute>() || field.HasAttribute<DeserializeOnlyAttribute>();
            if (field.IsPublic()) {
                if (field.HasAttribute<Engine::NotSerializedAttribute>() && !named) continue;
            } else if (!named && !field.HasAttribute<Engine::EngineSerializedAttribute>() &&
                       !field.HasAttribute<Engine::EngineSerializedReferenceAttribute>()) {
                continue;
            }
            bool ignored = false;
            for (const auto& attribute : field.Attributes())
                for (const auto& ignoredType : ignoredAttributeTypes)
                    if (std::type_index(typeid(*attribute)) == ignoredType) ignored = true;
            if (!ignored) result.push_back(&field);
        }
    }
    return result;
}

}  // namespace Vantorin
