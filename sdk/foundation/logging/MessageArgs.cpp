/*
 * Turns a log message's format and packed arguments into text when an output asks for it.
 * GetMessage gathers pointers to the arguments in use, FormatComposite turns them into runtime
 * arguments through AsRuntimeArg, and the runtime's formatter writes the result. The pointers
 * refer to the MessageArgs' own members, so it must stay alive and unchanged until the call
 * returns.
 */
#include "sdk/foundation/logging/MessageArgs.h"

#include "platform/runtime/Format.h"

namespace Vantorin::FilteredLogger {
Engine::FormatArg FormatArg::AsRuntimeArg() const {
    return std::visit(
        [](const auto& held) -> Engine::FormatArg {
            // An argument made by default or from nullptr holds std::monostate, which is passed on
            // as empty text.
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
                return Engine::FormatArg(std::string_view());
            else
                return Engine::FormatArg(held);
        },
        value_);
}

std::string FormatArg::ToString(std::string_view format) const {
    // Numbers are written by the runtime's formatter, so "{0:F2}" in a log line means what it means elsewhere;
    // a format the value cannot take falls back to the value's default text.
    const auto& invariant = Engine::CultureInfo::InvariantCulture();
    try {
        return AsRuntimeArg().ToString(format, invariant);
    } catch (const std::exception&) {
        return AsRuntimeArg().ToString({}, invariant);
    }
}

std::string FormatComposite(std::string_view format, const std::vector<const FormatArg*>& arguments,
                            const Engine::CultureInfo& culture) {
    std::vector<Engine::FormatArg> runtimeArgs;
    runtimeArgs.reserve(arguments.size());
    // A null pointer still takes its place, as empty text, so later indexes keep their meaning:
    // with {&a, nullptr, &c}, "{2}" is still c.
    for (const FormatArg* argument : arguments)
        runtimeArgs.push_back(argument ? argument->AsRuntimeArg() : Engine::FormatArg(std::string_view()));
    return Engine::FormatComposite(culture, format, runtimeArgs, Engine::FormatErrors::WriteAsIs);
}

std::string MessageArgs::GetMessage() const {
    // argsCount alone decides which members are read. With 0 the format skips the formatter, so
    // "{{" stays two braces. The culture is looked up in this call, not when the arguments were
    // packed.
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
