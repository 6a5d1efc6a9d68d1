#pragma once

// The pieces of the storage text files shared by the data-table store and the preferences:
// quoted strings with escapes, exact float text and a cursor over one line. Not for use
// outside platform/storage.

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Storage::Detail {

// Quotes and escapes a string so that it stays on one line; bytes above 0x7F pass through.
void AppendQuoted(std::string& out, std::string_view text);
// Shortest text that reads back to the same float (nan, inf, -inf and -0 included).
void AppendFloat(std::string& out, float value);
void AppendInt(std::string& out, std::int64_t value);
void AppendHex64(std::string& out, std::uint64_t value);

std::uint64_t Checksum64(std::string_view data);

// Splits text into lines (LF or CRLF) and remembers the line number for messages.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // False at the end of the text. The line excludes its terminator.
    bool Next(std::string_view& line);
    int LineNumber() const { return lineNumber_; }
    // Offset of the start of the line last returned.
    std::size_t LineStart() const { return lineStart_; }
    // True when the line last returned was ended by a line break.
    bool LineTerminated() const { return terminated_; }

private:
    template <class T, class... Base>
    bool ReadNumber(T& out, std::size_t digits, Base... base);

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t lineStart_ = 0;
    int lineNumber_ = 0;
    bool terminated_ = false;
};

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ >= text_.size(); }
    std::size_t Position() const { return position_; }
    char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
    void SkipSpaces();
    // Consumes the character when it comes next (after spaces).
    bool Consume(char c);
    // A run of letters, digits and underscores (after spaces); empty when none.
    std::string_view Word();
    // Consumes the word only when the next word is exactly this one.
    bool ConsumeWord(std::string_view word);
    bool ReadQuoted(std::string& out);
    bool ReadFloat(float& out);
    bool ReadInt(std::int32_t& out);
    bool ReadUInt64(std::uint64_t& out);
    bool ReadHex64(std::uint64_t& out);
    // Skips one value of any shape (number, word, string, list, record) without checking it.
    bool SkipValue(int depth = 0);

private:
    template <class T, class... Base>
    bool ReadNumber(T& out, std::size_t digits, Base... base);

    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace Engine::Storage::Detail
