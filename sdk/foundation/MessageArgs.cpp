#include "sdk/foundation/MessageArgs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Vantorin::FilteredLogger {
namespace {

// Shortest round-trip digits, written fixed for decimal exponents -4..14 and as "d.dddE+XX" otherwise,
// the way the SDK's numbers have always appeared in log lines.
template <class F>
std::string ShortestText(F number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-\u221E" : "\u221E";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string scientific(buffer, result.ptr);
    const auto e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string sign;
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] == '-')
            sign = "-";
        else if (scientific[i] != '.')
            digits += scientific[i];
    }
    if (exponent >= -4 && exponent < 15) {
        std::string text;
        if (exponent < 0) {
            text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
            text = digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
        } else {
            text = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                   digits.substr(static_cast<std::size_t>(exponent) + 1);
        }
        return sign + text;
    }
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    const int magnitude = std::abs(exponent);
    std::string exponentText = std::to_string(magnitude);
    if (exponentText.size() < 2) exponentText = "0" + exponentText;
    return sign + mantissa + "E" + (exponent < 0 ? "-" : "+") + exponentText;
}

}  // namespace

std::string FormatArg::ToString() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(long long n) const { return std::to_string(n); }
        std::string operator()(unsigned long long n) const { return std::to_string(n); }
        std::string operator()(float f) const { return ShortestText(f); }
        std::string operator()(double d) const { return ShortestText(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

std::string FormatComposite(std::string_view format, const std::vector<const FormatArg*>& arguments) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            out += '}';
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
            out.append(format.substr(i));
            break;
        }
        const std::string_view item = format.substr(i + 1, close - i - 1);
        const std::string_view head = item.substr(0, item.find(':'));
        const auto comma = head.find(',');
        const std::string_view indexText = head.substr(0, comma);
        std::size_t index = 0;
        int alignment = 0;
        bool valid = !indexText.empty();
        const auto trimmedIndex = indexText.substr(0, indexText.find_last_not_of(' ') + 1);
        auto parsed = std::from_chars(trimmedIndex.data(), trimmedIndex.data() + trimmedIndex.size(), index);
        valid = valid && parsed.ec == std::errc() && parsed.ptr == trimmedIndex.data() + trimmedIndex.size();
        if (valid && comma != std::string_view::npos) {
            std::string_view alignmentText = head.substr(comma + 1);
            while (!alignmentText.empty() && alignmentText.front() == ' ') alignmentText.remove_prefix(1);
            while (!alignmentText.empty() && alignmentText.back() == ' ') alignmentText.remove_suffix(1);
            auto aligned = std::from_chars(alignmentText.data(), alignmentText.data() + alignmentText.size(), alignment);
            valid = aligned.ec == std::errc() && aligned.ptr == alignmentText.data() + alignmentText.size();
        }
        if (!valid || index >= arguments.size() || !arguments[index]) {
            out.append(format.substr(i, close - i + 1));
        } else {
            const std::string text = arguments[index]->ToString();
            const std::size_t width = static_cast<std::size_t>(std::abs(alignment));
            const std::string padding(width > text.size() ? width - text.size() : 0, ' ');
            out += alignment < 0 ? text + padding : padding + text;
        }
        i = close + 1;
    }
    return out;
}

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
