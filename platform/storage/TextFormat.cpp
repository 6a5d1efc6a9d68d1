/*
 * Writes and reads the small text forms used in storage files: quoted strings, numbers,
 * fixed-width hex and a 64-bit checksum. The append functions add to the end of the caller's
 * string, and the cursor methods parse the same forms back. LineReader cuts a text into lines,
 * while Cursor moves forward through one piece of text. Both work on views, so the underlying text
 * must outlive them. A failed cursor read returns false but may already have moved past spaces or
 * part of the value, so callers can't count on the old position.
 */
#include "platform/storage/TextFormat.h"

#include "platform/runtime/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Engine::Storage::Detail {
namespace {
constexpr char hexDigits[] = "0123456789abcdef";

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Copies unescaped stretches in one append: `run` marks the first byte not yet written, and each
// escaped byte flushes the stretch before it.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    const char* run = text.data();
    const char* end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        // Unsigned, so that bytes above 0x7F don't turn negative where char is signed and fall
        // into the control range.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) [[likely]]
            continue;
        out.append(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        switch (c) {
            case '"': out.append("\\\"", 2); break;
            case '\\': out.append("\\\\", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default: {
                const char escape[6] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
                out.append(escape, 6);
            }
        }
    }
    out.append(run, static_cast<std::size_t>(end - run));
    out.push_back('"');
}

void AppendFloat(std::string& out, float value) {
    // Every NaN gets the same text, whatever its sign or payload.
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendInt(std::string& out, std::int64_t value) {
    // The longest value, the lowest int64, takes 20 characters, so the conversion can't run out of
    // room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Writes 16 digits, highest first and with leading zeros kept, which is the exact width ReadHex64
// demands.
void AppendHex64(std::string& out, std::uint64_t value) {
    for (int shift = 60; shift >= 0; shift -= 4) out += hexDigits[(value >> shift) & 0xF];
}

std::uint64_t Checksum64(std::string_view data) {
    // Eight bytes per step: each step is a bijection of the state, so any one changed word changes
    // the result. Guards against damage, not against deliberate edits.
    constexpr std::uint64_t multiplier = 0xff51afd7ed558ccdull;
    // Mixing in the length separates inputs that differ only in trailing zero bytes, since the
    // tail below is padded with zeros.
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ data.size();
    const char* p = data.data();
    std::size_t left = data.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        // memcpy allows unaligned data; the word takes the machine's byte order, so the result
        // depends on it too.
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    if (left) std::memcpy(&tail, p, left);
    hash = (hash ^ tail) * multiplier;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

// For "a\r\nb" this yields "a" (terminated), then "b" (not terminated). A final line break doesn't
// produce an extra empty line, and `line` is left alone when the text has run out.
bool LineReader::Next(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    lineStart_ = position_;
    ++lineNumber_;
    auto end = text_.find('\n', position_);
    terminated_ = end != std::string_view::npos;
    if (!terminated_) end = text_.size();
    line = text_.substr(position_, end - position_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    position_ = terminated_ ? end + 1 : end;
    return true;
}

void Cursor::SkipSpaces() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
}

bool Cursor::Consume(char c) {
    SkipSpaces();
    if (position_ < text_.size() && text_[position_] == c) {
        ++position_;
        return true;
    }
    return false;
}

std::string_view Cursor::Word() {
    SkipSpaces();
    auto start = position_;
    while (position_ < text_.size() && IsWordChar(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
}

bool Cursor::ConsumeWord(std::string_view word) {
    SkipSpaces();
    if (text_.substr(position_, word.size()) != word) return false;
    auto after = position_ + word.size();
    // Rejects a mere prefix: asking for "nan" fails on "nano", but succeeds on "nan,".
    if (after < text_.size() && IsWordChar(text_[after])) return false;
    position_ = after;
    return true;
}

// Decodes into `out`, which is cleared first and may hold a partial string after a failure. Text
// that ends before the closing quote fails.
bool Cursor::ReadQuoted(std::string& out) {
    out.clear();
    if (!Consume('"')) return false;
    for (;;) {
        auto runStart = position_;
        while (position_ < text_.size()) {
            unsigned char c = static_cast<unsigned char>(text_[position_]);
            if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F) break;
            ++position_;
        }
        out.append(text_, runStart, position_ - runStart);
        if (position_ >= text_.size()) return false;
        char c = text_[position_++];
        if (c == '"') return true;
        if (c != '\\' || position_ >= text_.size()) return false;  // a raw control character: damaged
        char escape = text_[position_++];
        switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (position_ + 4 > text_.size()) return false;
                unsigned codePoint = 0;
                for (int i = 0; i < 4; ++i) {
                    int digit = HexValue(text_[position_++]);
                    if (digit < 0) return false;
                    codePoint = codePoint * 16 + static_cast<unsigned>(digit);
                }
                // Surrogate halves aren't characters and have no valid UTF-8 form, so the string
                // is refused.
                if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
                Utf8::Append(out, codePoint);
                break;
            }
            default: return false;
        }
    }
}

// One number after spaces; with `digits`, exactly that many characters must make it up.
template <class T, class... Base>
bool Cursor::ReadNumber(T& out, std::size_t digits, Base... base) {
    SkipSpaces();
    const char* begin = text_.data() + position_;
    auto result = std::from_chars(begin, text_.data() + text_.size(), out, base...);
    if (result.ec != std::errc() || result.ptr == begin) return false;
    // By now `out` has been overwritten, even though the read fails.
    if (digits != 0 && result.ptr != begin + digits) return false;
    position_ += static_cast<std::size_t>(result.ptr - begin);
    return true;
}

bool Cursor::ReadFloat(float& out) { return ReadNumber(out, 0); }
bool Cursor::ReadInt(std::int32_t& out) { return ReadNumber(out, 0); }
bool Cursor::ReadUInt64(std::uint64_t& out) { return ReadNumber(out, 0); }
bool Cursor::ReadHex64(std::uint64_t& out) { return ReadNumber(out, 16, 16); }

bool Cursor::SkipValue(int depth) {
    // Bounds the recursion, so deeply nested input can't exhaust the stack.
    if (depth > 64) return false;
    SkipSpaces();
    if (AtEnd()) return false;
    char c = text_[position_];
    if (c == '"') {
        std::string ignored;
        return ReadQuoted(ignored);
    }
    if (c == '[') {
        ++position_;
        if (Consume(']')) return true;
        // A comma must be followed by another value, so "[1,]" fails.
        do {
            if (!SkipValue(depth + 1)) return false;
        } while (Consume(','));
        return Consume(']');
    }
    if (c == '-' || c == '+' || c == '.' || IsWordChar(c)) {
        // A number or a word; a word directly followed by '{' is a record.
        auto start = position_;
        while (position_ < text_.size() && (IsWordChar(text_[position_]) || text_[position_] == '-' ||
                                            text_[position_] == '+' || text_[position_] == '.'))
            ++position_;
        if (position_ == start) return false;
        // Peek doesn't skip spaces, so the brace must touch the word. In `P{"x":1}` the scan stops
        // at '{' and the quoted names and their values are skipped in turn; in `P {` only `P` is
        // skipped.
        if (Peek() != '{') return true;
        ++position_;
        if (Consume('}')) return true;
        do {
            std::string name;
            if (!ReadQuoted(name) || !Consume(':') || !SkipValue(depth + 1)) return false;
        } while (Consume(','));
        return Consume('}');
    }
    return false;
}

}  // namespace Engine::Storage::Detail
