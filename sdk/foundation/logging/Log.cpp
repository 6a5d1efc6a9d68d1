/*
 * Routes the static log calls to one process-wide logger, which the first use constructs.
 * Messages, formats and display checks wrap their call site in a LogCategories object and hand it
 * to the logger. A thread-local flag marks the thread that is constructing the logger; while it is
 * set, writes go straight to the engine console and display checks answer true.
 */
#include "sdk/foundation/logging/Log.h"

#include "platform/core/Debug.h"

#include <atomic>
#include <new>

namespace Vantorin {
namespace {

// Per thread, because other threads simply wait for the static's initialization to finish, while
// the constructing thread would re-enter it.
thread_local bool constructingHere = false;

void WriteToConsole(const std::string& text, Severity severity) {
    switch (severity) {
        case Severity::Error: Engine::Debug::LogError(text); break;
        case Severity::Warning: Engine::Debug::LogWarning(text); break;
        case Severity::Info: Engine::Debug::Log(text); break;
        // Only a single severity is written; None or a combination of flags produces no output.
        default: break;
    }
}

}  // namespace

FilteredLogger::Logger& Log::Logger() {
    // Never destroyed: other process-wide objects may log while they shut down.
    union Holder {
        FilteredLogger::Logger logger;
        Holder() {
            constructingHere = true;
            try {
                new (&logger) FilteredLogger::Logger();
            } catch (...) {
                // After a throw the next call initializes the static again, so a flag left set
                // would keep this thread on the console path.
                constructingHere = false;
                throw;
            }
            constructingHere = false;
        }
        // A union does not destroy its members by itself, so this empty body leaves the logger
        // intact at exit.
        ~Holder() {}
    };
    static Holder holder;
    return holder.logger;
}

bool Log::IsCreated() {
    if (constructingHere) return false;
    // Constructs the logger if needed, so asking is not a passive check.
    Logger();
    return true;
}

void Log::Write(const LogMessage& message, std::uint32_t priority, Severity severity, const Engine::Object* context) {
    // A log call reached from the logger's own construction cannot use it yet.
    if (constructingHere) return WriteToConsole(message.Text(), severity);
    FilteredLogger::LogCategories categories(message.Site());
    Logger().Log(message, priority, severity, context, categories);
}

void Log::WriteFormat(const FormatText& format, std::uint32_t priority, Severity severity,
                      const Engine::Object* context, const FilteredLogger::MessageArgs& args) {
    // The text is formatted at once here, and priority and context are dropped.
    if (constructingHere) return WriteToConsole(args.GetMessage(), severity);
    FilteredLogger::LogCategories categories(format.Site());
    Logger().LogFormat(args, priority, severity, context, categories);
}

FilteredLogger::MessageArgs Log::PackArray(const FormatText& format, std::vector<FormatArg> args) {
    FilteredLogger::MessageArgs packed;
    packed.format = std::string(format.Format());
    packed.parameters = std::move(args);
    // Set even for three or fewer values, since they sit in the vector and not in the argument
    // slots.
    packed.argsCount = FilteredLogger::MessageArgs::ParametersCount;
    return packed;
}

// The site must be passed on: the default argument would be evaluated here and yield categories
// such as "Vantorin.Log.CanDisplayLog" instead of the caller's.
bool Log::CanDisplayLog(Severity severity, CallSite site) { return CanDisplayLog(Priority0, severity, site); }

bool Log::CanDisplayLog(std::uint32_t priority, Severity severity, CallSite site) {
    // Agrees with Write, which does no filtering during construction.
    if (constructingHere) return true;
    FilteredLogger::LogCategories categories(site);
    return Logger().CanDisplayLog(priority, severity, categories);
}

bool Log::CanDisplayLog(const FilteredLogger::ILoggerOutputConfig* config, Severity severity, CallSite site) {
    return CanDisplayLog(config, Priority0, severity, site);
}

bool Log::CanDisplayLog(const FilteredLogger::ILoggerOutputConfig* config, std::uint32_t priority, Severity severity,
                        CallSite site) {
    if (constructingHere) return true;
    FilteredLogger::LogCategories categories(site);
    return Logger().CanDisplayLog(config, priority, severity, categories);
}

void Log::AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config, CallSite site) {
    Logger().AddConfig(config, site);
}

void Log::RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
    Logger().RemoveConfig(config);
}

bool Log::AutogenerateCategories() { return Logger().AutogenerateCategories(); }

void Log::SetAutogenerateCategories(bool value) { Logger().SetAutogenerateCategories(value); }

}  // namespace Vantorin
