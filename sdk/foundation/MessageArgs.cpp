/*
 * Turns a log format and its stored arguments into the final text. GetMessage collects pointers to
 * the arguments in use, FormatComposite walks the format and replaces items such as "{0,8:F2}",
 * and FormatArg::ToString writes each value. Formatting is forgiving: an item that cannot be
 * resolved stays in the text as written, so a bad format does not lose the message.
 */
#include "sdk/foundation/MessageArgs.h"

#include "platform/runtime/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Vantorin::FilteredLogger {
std::string FormatArg::ToString(std::string_view format) const {
    // Numbers are written by the runtime's formatter, so "{0:F2}" in a log line means what it means elsewhere.
    return std::visit(
        [format](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // An argument that holds nothing prints as empty text, though an alignment still
                // pads it.
                return {};
            } else {
                try {
                    return Engine::FormatArg(held).ToString(format, Engine::CultureInfo::InvariantCulture());
                } catch (const std::exception&) {
                    // A format the value's formatter rejects by throwing falls back to the default
                    // form, so the value still appears.
                    return Engine::FormatArg(held).ToString({}, Engine::CultureInfo::InvariantCulture());
                }
            }
        },
        value);
}

// Scans left to right, with i at the next unread character. The pointers are borrowed for the
// call, and a null one is treated like a missing argument.
std::string FormatComposite(std::string_view format, const std::vector<const FormatArg*>& arguments) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            out += '}';
            // "}}" gives one brace, and so does a lone "}".
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const auto close = format.find('}', i);
        if (close == std::string_view::npos) {
            // An item that is never closed ends the scan, with the rest copied unchanged.
            out.append(format.substr(i));
            break;
        }
        const std::string_view item = format.substr(i + 1, close - i - 1);
        // Cutting at the colon before looking for a comma keeps commas in the format part from
        // being read as an alignment: "{0:#,##0}" has head "0" and no alignment.
        const std::string_view head = item.substr(0, item.find(':'));
        const auto comma = head.find(',');
        const std::string_view indexText = head.substr(0, comma);
        std::size_t index = 0;
        int alignment = 0;
        bool valid = !indexText.empty();
        const auto trimmedIndex = indexText.substr(0, indexText.find_last_not_of(' ') + 1);
        auto parsed = std::from_chars(trimmedIndex.data(), trimmedIndex.data() + trimmedIndex.size(), index);
        // The whole text must be digits, apart from trailing blanks: "0 " is accepted, while "0x",
        // "-1" and a number too large for the index are not.
        valid = valid && parsed.ec == std::errc() && parsed.ptr == trimmedIndex.data() + trimmedIndex.size();
        if (valid && comma != std::string_view::npos) {
            std::string_view alignmentText = head.substr(comma + 1);
            while (!alignmentText.empty() && alignmentText.front() == ' ') alignmentText.remove_prefix(1);
            while (!alignmentText.empty() && alignmentText.back() == ' ') alignmentText.remove_suffix(1);
            auto aligned = std::from_chars(alignmentText.data(), alignmentText.data() + alignmentText.size(), alignment);
            valid = aligned.ec == std::errc() && aligned.ptr == alignmentText.data() + alignmentText.size();
        }
        if (!valid || index >= arguments.size() || !arguments[index]) {
            // Copies the item with both braces, so "{5}" with two arguments stays "{5}".
            out.append(format.substr(i, close - i + 1));
        } else {
            const auto colon = item.find(':');
            const std::string text =
                arguments[index]->ToString(colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1));
            const std::size_t width = static_cast<std::size_t>(std::abs(alignment));
            const std::string padding(width > text.size() ? width - text.size() : 0, ' ');
            // A negative alignment pads on the right, a positive one on the left: "abc" at -5
            // gives "abc" and two blanks. Longer text is never cut, and width is counted in bytes.
            out += alignment < 0 ? text + padding : padding + text;
        }
        i = close + 1;
    }
    return out;
}

// With no arguments counted, the format is returned untouched, so doubled braces stay doubled in
// that case.
std::string MessageArgs::GetMessage() const {
    switch (argsCount) {
    case 1: return FormatComposite(format, {&arg1});
    case 2: return FormatComposite(format, {&arg1, &arg2});
    case 3: return FormatComposite(format, {&arg1, &arg2, &arg3});
    case ParametersCount: {
        std::vector<const FormatArg*> arguments;
        for (const auto& parameter : parameters) arguments.push_back(&parameter);
        return FormatComposite(format, arguments);
    }
    default: return format;
    }
}

}  // namespace Vantorin::FilteredLogger
