/*
 * Gives callers static functions for logging at info, warning and error severity, in a plain and a
 * composite-format family. The overloads differ only in whether priority and context are given;
 * they fill in the defaults and funnel into Write or WriteFormat. Format calls first collect their
 * arguments into a MessageArgs through Pack or PackArray, so no text is built in this header. The
 * message or format object carries the call site along, while the display checks and AddConfig
 * take it as a defaulted parameter.
 */
#pragma once

#include "sdk/foundation/logging/Logger.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantorin {

using FilteredLogger::CallSite;
using FilteredLogger::FormatArg;
using FilteredLogger::FormatText;
using FilteredLogger::LogMessage;

// The SDK's log facade. Messages are written exactly as passed; categories for filtering come from
// the call site. The logger is made on first use and lives for the rest of the process.
class Log {
public:
    // Returns the same object on each successful call. It must not be reached from the logger's
    // own construction on the same thread, because that would re-enter the initialization of a
    // local static.
    static FilteredLogger::Logger& Logger();
    // False only on the thread that is making the logger, while it does so: code reached from that
    // construction writes to the engine console instead.
    static bool IsCreated();

    // No call site parameter is needed here: Write reads it from the message, so forwarding
    // through this function does not change the categories.
    static void Info(LogMessage message) { Write(message, Priority0, Severity::Info, nullptr); }
    // A literal 0 as second argument is ambiguous, since it converts equally well to a priority
    // and to a null context pointer; a std::uint32_t value selects this overload.
    static void Info(LogMessage message, std::uint32_t priority) { Write(message, priority, Severity::Info, nullptr); }
    // Passing nullptr selects this overload, with the same effect as leaving the context out.
    static void Info(LogMessage message, const ::Engine::Object* context) {
        Write(message, Priority0, Severity::Info, context);
    }
    static void Info(LogMessage message, std::uint32_t priority, const ::Engine::Object* context) {
        Write(message, priority, Severity::Info, context);
    }
    // The warning overloads mirror the info ones, so a change to the parameter order or defaults
    // of one family belongs in all three.
    static void Warning(LogMessage message) { Write(message, Priority0, Severity::Warning, nullptr); }
    static void Warning(LogMessage message, std::uint32_t priority) {
        Write(message, priority, Severity::Warning, nullptr);
    }
    static void Warning(LogMessage message, const ::Engine::Object* context) {
        Write(message, Priority0, Severity::Warning, context);
    }
    static void Warning(LogMessage message, std::uint32_t priority, const ::Engine::Object* context) {
        Write(message, priority, Severity::Warning, context);
    }
    // Severity only labels the call for filtering and output; logging an error here does not throw
    // or stop the caller by itself.
    static void Error(LogMessage message) { Write(message, Priority0, Severity::Error, nullptr); }
    static void Error(LogMessage message, std::uint32_t priority) {
        Write(message, priority, Severity::Error, nullptr);
    }
    static void Error(LogMessage message, const ::Engine::Object* context) {
        Write(message, Priority0, Severity::Error, context);
    }
    static void Error(LogMessage message, std::uint32_t priority, const ::Engine::Object* context) {
        Write(message, priority, Severity::Error, context);
    }

    // Composite formats ("{0}"), built only for outputs that write them.
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void InfoFormat(FormatText format, A&&... args) {
        // Reading format twice is fine in any evaluation order, because both uses take it by const
        // reference. The packed arguments are a temporary that ends with this statement, so
        // whoever needs them after the call has to copy them.
        WriteFormat(format, Priority0, Severity::Info, nullptr, Pack(format, std::forward<A>(args)...));
    }
    // At least one argument is required, so a format on its own matches no overload; plain text
    // goes through Info.
    template <class... A>
    requires(sizeof...(A) > 0 && (std::constructible_from<FormatArg, A> &&
                                  ...)) static void InfoFormat(std::uint32_t priority, FormatText format, A&&... args) {
        WriteFormat(format, priority, Severity::Info, nullptr, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void InfoFormat(const ::Engine::Object* context,
                                                                                    FormatText format, A&&... args) {
        WriteFormat(format, Priority0, Severity::Info, context, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 && (std::constructible_from<FormatArg, A> &&
                                  ...)) static void InfoFormat(std::uint32_t priority, const ::Engine::Object* context,
                                                               FormatText format, A&&... args) {
        WriteFormat(format, priority, Severity::Info, context, Pack(format, std::forward<A>(args)...));
    }
    // A std::vector<FormatArg> passed as the only argument selects this overload over the variadic
    // one, because a non-template function wins when the conversions are equal. Its elements
    // become the values for the placeholders, rather than the vector being one value.
    static void InfoFormat(FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, Priority0, Severity::Info, nullptr, PackArray(format, std::move(args)));
    }
    static void InfoFormat(std::uint32_t priority, FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, priority, Severity::Info, nullptr, PackArray(format, std::move(args)));
    }
    static void InfoFormat(const ::Engine::Object* context, FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, Priority0, Severity::Info, context, PackArray(format, std::move(args)));
    }
    static void InfoFormat(std::uint32_t priority, const ::Engine::Object* context, FormatText format,
                           std::vector<FormatArg> args) {
        WriteFormat(format, priority, Severity::Info, context, PackArray(format, std::move(args)));
    }

    // The constraint rejects an argument that cannot become a FormatArg at the call itself,
    // instead of failing deep inside Pack.
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void WarningFormat(FormatText format, A&&... args) {
        WriteFormat(format, Priority0, Severity::Warning, nullptr, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void WarningFormat(std::uint32_t priority,
                                                                                       FormatText format, A&&... args) {
        WriteFormat(format, priority, Severity::Warning, nullptr, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void WarningFormat(const ::Engine::Object* context,
                                                                                       FormatText format, A&&... args) {
        WriteFormat(format, Priority0, Severity::Warning, context, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 && (std::constructible_from<FormatArg, A> && ...)) static void WarningFormat(
        std::uint32_t priority, const ::Engine::Object* context, FormatText format, A&&... args) {
        WriteFormat(format, priority, Severity::Warning, context, Pack(format, std::forward<A>(args)...));
    }
    // The vector is taken by value and moved onwards, so a caller that is done with its list can
    // move it in and avoid a copy.
    static void WarningFormat(FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, Priority0, Severity::Warning, nullptr, PackArray(format, std::move(args)));
    }
    static void WarningFormat(std::uint32_t priority, FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, priority, Severity::Warning, nullptr, PackArray(format, std::move(args)));
    }
    static void WarningFormat(const ::Engine::Object* context, FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, Priority0, Severity::Warning, context, PackArray(format, std::move(args)));
    }
    static void WarningFormat(std::uint32_t priority, const ::Engine::Object* context, FormatText format,
                              std::vector<FormatArg> args) {
        WriteFormat(format, priority, Severity::Warning, context, PackArray(format, std::move(args)));
    }

    // Arguments are forwarded, so a temporary can be moved into its FormatArg while a named
    // variable is passed as an lvalue.
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void ErrorFormat(FormatText format, A&&... args) {
        WriteFormat(format, Priority0, Severity::Error, nullptr, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void ErrorFormat(std::uint32_t priority,
                                                                                     FormatText format, A&&... args) {
        WriteFormat(format, priority, Severity::Error, nullptr, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 &&
             (std::constructible_from<FormatArg, A> && ...)) static void ErrorFormat(const ::Engine::Object* context,
                                                                                     FormatText format, A&&... args) {
        WriteFormat(format, Priority0, Severity::Error, context, Pack(format, std::forward<A>(args)...));
    }
    template <class... A>
    requires(sizeof...(A) > 0 && (std::constructible_from<FormatArg, A> &&
                                  ...)) static void ErrorFormat(std::uint32_t priority, const ::Engine::Object* context,
                                                                FormatText format, A&&... args) {
        WriteFormat(format, priority, Severity::Error, context, Pack(format, std::forward<A>(args)...));
    }
    // An empty vector is accepted here, unlike an empty argument pack in the variadic form.
    static void ErrorFormat(FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, Priority0, Severity::Error, nullptr, PackArray(format, std::move(args)));
    }
    static void ErrorFormat(std::uint32_t priority, FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, priority, Severity::Error, nullptr, PackArray(format, std::move(args)));
    }
    static void ErrorFormat(const ::Engine::Object* context, FormatText format, std::vector<FormatArg> args) {
        WriteFormat(format, Priority0, Severity::Error, context, PackArray(format, std::move(args)));
    }
    static void ErrorFormat(std::uint32_t priority, const ::Engine::Object* context, FormatText format,
                            std::vector<FormatArg> args) {
        WriteFormat(format, priority, Severity::Error, context, PackArray(format, std::move(args)));
    }

    // Whether the default output (or the given configuration's output) would write such a call from
    // here; lets callers skip expensive work.
    static bool CanDisplayLog(Severity severity, CallSite site = std::source_location::current());
    // A default argument is evaluated where the call is written, so current() names the caller's
    // function. A wrapper around this check has to accept and pass on a site of its own, or its
    // own name decides the categories.
    static bool CanDisplayLog(std::uint32_t priority, Severity severity,
                              CallSite site = std::source_location::current());
    // The first argument selects between this check and the one by priority, so a literal 0 is
    // ambiguous here as well.
    static bool CanDisplayLog(const FilteredLogger::ILoggerOutputConfig* config, Severity severity,
                              CallSite site = std::source_location::current());
    static bool CanDisplayLog(const FilteredLogger::ILoggerOutputConfig* config, std::uint32_t priority,
                              Severity severity, CallSite site = std::source_location::current());

    // The site describes the code that adds the configuration, not the log calls it will later
    // filter.
    static void AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config,
                          CallSite site = std::source_location::current());
    static void RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config);
    static bool AutogenerateCategories();
    // Acts on the one process-wide logger, so the change is not limited to the calling code.
    static void SetAutogenerateCategories(bool value);

private:
    // Taken from the logger, so calls without a priority follow its default if that changes.
    static constexpr std::uint32_t Priority0 = FilteredLogger::Logger::DefaultPriority;

    // Copies the format text into the result, which therefore does not depend on the lifetime of
    // the caller's string.
    template <class... A>
    static FilteredLogger::MessageArgs Pack(const FormatText& format, A&&... args) {
        FilteredLogger::MessageArgs packed;
        packed.format = std::string(format.Format());
        // The limit equals the number of slots below; raising it without adding a slot would write
        // past the array. Up to three arguments leave the vector unused.
        if constexpr (sizeof...(A) <= 3) {
            // The comma fold runs from left to right, so i follows the argument order: two
            // arguments fill arg1 and arg2, leave arg3 at its default and set argsCount to 2.
            FormatArg* slots[] = {&packed.arg1, &packed.arg2, &packed.arg3};
            std::size_t i = 0;
            ((*slots[i++] = FormatArg(std::forward<A>(args))), ...);
            packed.argsCount = static_cast<std::int16_t>(sizeof...(A));
        } else {
            (packed.parameters.emplace_back(std::forward<A>(args)), ...);
            // Four arguments, for example, all go into parameters and none into the slots; this
            // value, instead of a count, tells readers where to look.
            packed.argsCount = FilteredLogger::MessageArgs::ParametersCount;
        }
        return packed;
    }
    // Serves the vector overloads and skips the slots whatever the length, so readers have to go
    // by argsCount and not by the number of values.
    static FilteredLogger::MessageArgs PackArray(const FormatText& format, std::vector<FormatArg> args);
    // Shared end point of the plain overloads, which keeps the handling of calls during logger
    // construction in one place.
    static void Write(const LogMessage& message, std::uint32_t priority, Severity severity,
                      const ::Engine::Object* context);
    // Takes the site from format and the text from args, so both must come from the same call.
    static void WriteFormat(const FormatText& format, std::uint32_t priority, Severity severity,
                            const ::Engine::Object* context, const FilteredLogger::MessageArgs& args);
};

}  // namespace Vantorin
