/*
 * Expands composite formats: one left-to-right scan copies literal text, unescapes doubled braces,
 * and turns each braced item into an index, an optional width and an optional item format. The
 * item then goes to FormatArg::ToString, which picks a conversion by the kind recorded when the
 * argument was built, and the result is padded and appended. Failures travel as FormatException,
 * and the error mode decides whether one leaves the call or makes the scan copy the item unchanged
 * and carry on. Other exception types pass through in both modes.
 */
#include "platform/runtime/Format.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/Utf8.h"

namespace Engine {

namespace {

[[noreturn]] void BadFormat() { throw FormatException("Input string was not in a correct format."); }

}  // namespace

// Bool, Char and Text ignore both the format and the culture; numbers and objects pass them on.
std::string FormatArg::ToString(std::string_view format, const CultureInfo& culture) const {
    switch (kind_) {
        case Kind::Signed:
            // The value was widened to 64 bits when stored, so it is narrowed back to its own
            // width before formatting. Hex shows why: an int16 of -2 with "X" must give FFFE, not
            // sixteen digits.
            switch (bits_) {
                case 8: return Number::ToString(static_cast<std::int8_t>(signed_), format, culture);
                case 16: return Number::ToString(static_cast<std::int16_t>(signed_), format, culture);
                case 32: return Number::ToString(static_cast<std::int32_t>(signed_), format, culture);
                default: return Number::ToString(signed_, format, culture);
            }
        case Kind::Unsigned:
            switch (bits_) {
                case 8: return Number::ToString(static_cast<std::uint8_t>(unsigned_), format, culture);
                case 16: return Number::ToString(static_cast<std::uint16_t>(unsigned_), format, culture);
                case 32: return Number::ToString(static_cast<std::uint32_t>(unsigned_), format, culture);
                default: return Number::ToString(unsigned_, format, culture);
            }
        // Float stays apart from Double because Number writes a float with 7 significant digits;
        // widened to double, 0.7f would show its binary error.
        case Kind::Float: return Number::ToString(float_, format, culture);
        case Kind::Double: return Number::ToString(double_, format, culture);
        case Kind::Bool: return bool_ ? "True" : "False";
        case Kind::Char: return std::string(1, char_);
        case Kind::Text: return std::string(text_);
        case Kind::Object: return writer_(object_, format, culture);
    }
    return {};
}

std::string FormatComposite(const CultureInfo& culture, std::string_view format, std::span<const FormatArg> args) {
    return FormatComposite(culture, format, args, FormatErrors::Throw);
}

std::string FormatComposite(const CultureInfo& culture, std::string_view format, std::span<const FormatArg> args,
                            FormatErrors errors) {
    const bool lenient = errors == FormatErrors::WriteAsIs;
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t pos = 0;
    const std::size_t length = format.size();
    while (pos < length) {
        const char c = format[pos];
        if (c == '}') {
            if (pos + 1 < length && format[pos + 1] == '}') {
                out += '}';
                pos += 2;
                continue;
            }
            if (!lenient) BadFormat();
            out += '}';
            ++pos;
            continue;
        }
        if (c != '{') {
            out += c;
            ++pos;
            continue;
        }
        if (pos + 1 < length && format[pos + 1] == '{') {
            out += '{';
            pos += 2;
            continue;
        }
        // Kept so that the handler below can copy the item from its opening brace, however far pos
        // has advanced by then.
        const std::size_t itemStart = pos;
        std::string text;
        int width = 0;
        bool leftAlign = false;
        try {
            ++pos;
            // index
            if (pos >= length || format[pos] < '0' || format[pos] > '9') BadFormat();
            std::size_t index = 0;
            while (pos < length && format[pos] >= '0' && format[pos] <= '9') {
                index = index * 10 + static_cast<std::size_t>(format[pos] - '0');
                // Checked after each digit, so the value never passes 10000009 and cannot wrap,
                // however many digits follow. The width below is capped the same way, which keeps
                // it inside an int.
                if (index > 1000000) BadFormat();
                ++pos;
            }
            while (pos < length && format[pos] == ' ') ++pos;
            // alignment
            if (pos < length && format[pos] == ',') {
                ++pos;
                while (pos < length && format[pos] == ' ') ++pos;
                if (pos < length && format[pos] == '-') {
                    leftAlign = true;
                    ++pos;
                }
                if (pos >= length || format[pos] < '0' || format[pos] > '9') BadFormat();
                while (pos < length && format[pos] >= '0' && format[pos] <= '9') {
                    width = width * 10 + (format[pos] - '0');
                    if (width > 1000000) BadFormat();
                    ++pos;
                }
                while (pos < length && format[pos] == ' ') ++pos;
            }
            // item format
            std::string itemFormat;
            if (pos < length && format[pos] == ':') {
                ++pos;
                while (true) {
                    if (pos >= length) BadFormat();
                    const char f = format[pos];
                    if (f == '}') {
                        // Inside an item format a doubled brace is a literal, so the first pair
                        // wins: "{0:N0}}}" yields the item format "N0}" and closes on the third
                        // brace.
                        if (pos + 1 < length && format[pos + 1] == '}') {
                            itemFormat += '}';
                            pos += 2;
                            continue;
                        }
                        break;
                    }
                    if (f == '{') {
                        if (pos + 1 < length && format[pos + 1] == '{') {
                            itemFormat += '{';
                            pos += 2;
                            continue;
                        }
                        BadFormat();
                    }
                    itemFormat += f;
                    ++pos;
                }
            }
            // Catches text that ends early as well as stray characters after the index or
            // alignment, as in "{0 x}".
            if (pos >= length || format[pos] != '}') BadFormat();
            ++pos;
            if (index >= args.size())
                throw FormatException(
                    "Index (zero based) must be greater than or equal to zero and less than the size of the argument "
                    "list.");
            // Here the item itself is well formed but the argument may reject its format, such as
            // "X" on a double. Lenient mode then writes the value in its default form, and
            // alignment still applies because pos is already past the brace.
            try {
                text = args[index].ToString(itemFormat, culture);
            } catch (const FormatException&) {
                if (!lenient) throw;
                text = args[index].ToString({}, culture);
            }
        } catch (const FormatException&) {
            if (!lenient) throw;
            // The item as it stands, up to its closing brace (or the rest of the text).
            const std::size_t close = format.find('}', itemStart);
            // With no closing brace left, nothing after itemStart can be told apart from the item,
            // so the rest is copied and the scan ends.
            if (close == std::string_view::npos) {
                out.append(format.substr(itemStart));
                break;
            }
            out.append(format.substr(itemStart, close - itemStart + 1));
            pos = close + 1;
            continue;
        }
        const std::size_t textWidth = width > 0 ? Utf8::Utf16Length(text) : 0;
        // The comparison comes first because the subtraction is unsigned and would wrap for a text
        // wider than the field. Such a text is written whole, never cut.
        const std::size_t padding =
            static_cast<std::size_t>(width) > textWidth ? static_cast<std::size_t>(width) - textWidth : 0;
        if (!leftAlign) out.append(padding, ' ');
        out += text;
        if (leftAlign) out.append(padding, ' ');
    }
    return out;
}

}  // namespace Engine
