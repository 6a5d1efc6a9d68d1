/*
 * Keeps the list of output configurations and decides for each log call which outputs write it.
 * Configuration changes run under changeMutex_: they copy the current list, edit the copy and
 * publish it as a new State, while a log call takes one snapshot and walks it. ProcessConfig turns
 * a config object into a list entry with an output and sorted categories, and CanDisplayLog
 * filters by that entry. During construction the initializer subscribes to the loaders and adds
 * what they load; later change events come back through RemoveConfig and AddConfig.
 */
#include "sdk/foundation/logging/Logger.h"

#include "platform/core/Debug.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/logging/BuiltInOutputConfig.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <algorithm>
#include <unordered_map>

namespace Vantorin::FilteredLogger {
namespace {

// Counts dot-separated levels: "Game.Net.Http" gives 3, and a name without a dot, even an empty
// one, gives 1.
std::size_t Depth(const std::string& category) {
    return static_cast<std::size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

std::string TypeNameOf(const ILoggerOutputConfig& config) {
    return Engine::TypeRegistry::Instance().NameOf(typeid(config));
}

}  // namespace

Logger::Logger() { Initialize(LoggerOutputInitializer::GetOutputLoaders()); }

Logger::Logger(std::vector<LoaderPointer> loaders) { Initialize(std::move(loaders)); }

// initializer_ is the last member, so it is destroyed first and removes its handlers from the
// loaders while the state and mutexes those handlers use still exist.
Logger::~Logger() = default;

void Logger::Initialize(std::vector<LoaderPointer> loaders) {
    // Loading calls AddConfig, which reads the snapshot, so an empty state must be in place first.
    state_ = std::make_shared<State>();
    initializer_ = std::make_unique<LoggerOutputInitializer>(*this, std::move(loaders));
    initializer_->LoadOutputsConfigs();

    std::lock_guard change(changeMutex_);
    const auto current = Snapshot();
    for (const auto& configuration : current->configurations) {
        if (dynamic_cast<const BuiltInOutputConfig*>(configuration->config.get())) {
            builtInOutputConfiguration = configuration;
            break;
        }
    }
    // A disabling configuration may have been added before the built-in one existed.
    const bool disabled = std::any_of(current->configurations.begin(), current->configurations.end(),
                                      [](const auto& c) { return c->disableBuiltInOutput; });
    // Example: a disabling config D loads before the built-in B, giving the list D, B with D as
    // the default. B is erased here, and passing false keeps D, which the last AddConfig chose.
    if (disabled && builtInOutputConfiguration) {
        auto configurations = current->configurations;
        std::erase(configurations, builtInOutputConfiguration);
        Publish(std::move(configurations), false);
    }
}

const std::vector<Logger::LoaderPointer>& Logger::Loaders() const { return initializer_->Loaders(); }

std::shared_ptr<const Logger::State> Logger::Snapshot() const {
    std::lock_guard lock(snapshotMutex_);
    return state_;
}

// Callers hold changeMutex_ from reading the old list until this returns; otherwise two changes
// made at once could start from the same list and one would be lost.
void Logger::Publish(std::vector<ConfigurationPointer> configurations, bool updateDefault) {
    auto next = std::make_shared<State>();
    next->configurations = std::move(configurations);
    if (updateDefault) {
        const auto disabling = std::find_if(next->configurations.begin(), next->configurations.end(),
                                            [](const auto& c) { return c->disableBuiltInOutput; });
        next->defaultConfiguration = disabling != next->configurations.end() ? *disabling : builtInOutputConfiguration;
    } else {
        next->defaultConfiguration = Snapshot()->defaultConfiguration;
    }
    // snapshotMutex_ is not recursive and Snapshot() above locks it, so it is taken only now, when
    // the new state is complete and just the pointer is left to swap.
    std::lock_guard lock(snapshotMutex_);
    state_ = std::move(next);
}

void Logger::LogOwnWarning(const LogMessage& message) {
    LogCategories categories(message.Site());
    Log(message, DefaultPriority, Severity::Warning, nullptr, categories);
}

Logger::ConfigurationPointer Logger::ProcessConfig(const std::shared_ptr<ILoggerOutputConfig>& config,
                                                   const CallSite& caller) {
    const auto current = Snapshot();
    for (const auto& configuration : current->configurations) {
        if (configuration->config == config) {
            LogOwnWarning({"You are trying to load already loaded config.", caller});
            return nullptr;
        }
    }

    auto processed = std::make_shared<OutputConfiguration>();
    processed->config = config;
    processed->typeFilter = config->TypeFilter();
    processed->disableBuiltInOutput = config->DisableBuiltInOutput();
    processed->outputProviderType = config->OutputProviderType();

    // Configurations that name the same provider type share one output object. If two of them
    // accept a message, that output gets it twice.
    for (const auto& configuration : current->configurations) {
        if (configuration->outputProviderType == processed->outputProviderType && configuration->output) {
            processed->output = configuration->output;
            break;
        }
    }
    if (!processed->output) {
        const auto* type = processed->outputProviderType;
        try {
            if (type) processed->output = type->CreateInstance<ILoggerOutput>();
        } catch (const std::exception& error) {
            Engine::Debug::LogError("Logger output '" + type->FullName() + "' could not be created: " + error.what());
        }
        if (!processed->output) {
            Engine::Debug::LogError("Output config '" + TypeNameOf(*config) +
                                    "' names no output that can be created (" +
                                    (type ? type->FullName() : std::string("none")) + "); it is not used.");
            // Returning here keeps the rule that a listed configuration has an output, which Route
            // dereferences without a check.
            return nullptr;
        }
    }

    if (auto categories = config->Categories()) {
        // CanDisplayLog stops at the first matching category, so deeper names must come first:
        // "Game.Net" before "Game". The sort is stable, so duplicates, which have equal depth,
        // keep their configured order and the first one configured survives.
        std::stable_sort(categories->begin(), categories->end(), [](const CategoryConfig& a, const CategoryConfig& b) {
            return Depth(a.category) > Depth(b.category);
        });
        std::unordered_map<std::string, int> counts;
        std::vector<std::string> duplicated;
        for (const auto& category : *categories) {
            // Testing for exactly 2 lists a name once however often it repeats: three equal names
            // count 1, 2, 3 and add one entry.
            if (++counts[category.category] == 2) duplicated.push_back(category.category);
        }
        if (!duplicated.empty()) {
            const std::string typeName = TypeNameOf(*config);
            // LogMessage keeps only a pointer to this lambda, so it must be a named object that
            // lives through the call below. The text is built only if an output accepts the
            // warning.
            auto build = [&] {
                std::string text = "Output config '" + typeName + "' contains duplicate categories:\n";
                for (const auto& category : duplicated) text += category + "\n";
                return text +
                       "First found category will be used and duplicates will be removed. "
                       "Remove duplicates from config to get rid of this warning.";
            };
            LogOwnWarning({build, caller});
            std::vector<CategoryConfig> unique;
            for (auto& category : *categories) {
                const bool seen = std::any_of(unique.begin(), unique.end(),
                                              [&](const CategoryConfig& u) { return u.category == category.category; });
                if (!seen) unique.push_back(std::move(category));
            }
            *categories = std::move(unique);
        }
        processed->sortedCategories = std::move(*categories);
    }
    return processed;
}

void Logger::AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config, CallSite caller) {
    if (!config) return;
    std::lock_guard change(changeMutex_);
    auto processed = ProcessConfig(config, caller);
    if (!processed) return;
    // Read again after ProcessConfig, because a warning logged there runs output code that may
    // itself have changed the list.
    auto configurations = Snapshot()->configurations;
    if (processed->disableBuiltInOutput && builtInOutputConfiguration)
        std::erase(configurations, builtInOutputConfiguration);
    configurations.push_back(std::move(processed));
    Publish(std::move(configurations), true);
}

void Logger::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
    if (!config) return;
    std::lock_guard change(changeMutex_);
    auto configurations = Snapshot()->configurations;
    const auto found =
        std::find_if(configurations.begin(), configurations.end(), [&](const auto& c) { return c->config == config; });
    if (found == configurations.end()) return;
    const bool wasDisabling = (*found)->disableBuiltInOutput;
    configurations.erase(found);
    const bool stillDisabled = std::any_of(configurations.begin(), configurations.end(),
                                           [](const auto& c) { return c->disableBuiltInOutput; });
    // The built-in output returns only when the last disabling configuration goes. With two of
    // them, D1 and D2, removing D1 restores nothing; removing D2 then puts the built-in entry back
    // at the end of the list.
    if (wasDisabling && !stillDisabled && builtInOutputConfiguration &&
        std::find(configurations.begin(), configurations.end(), builtInOutputConfiguration) == configurations.end())
        configurations.push_back(builtInOutputConfiguration);
    Publish(std::move(configurations), true);
}

Logger::ConfigurationPointer Logger::DefaultOutputConfiguration() const { return Snapshot()->defaultConfiguration; }

std::vector<Logger::ConfigurationPointer> Logger::OutputConfigurations() const { return Snapshot()->configurations; }

bool Logger::CanDisplayLog(std::uint32_t priority, Severity severity, LogCategories& categories) const {
    const auto current = Snapshot();
    return CanDisplayLog(current->defaultConfiguration.get(), priority, severity, categories);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig* config, std::uint32_t priority, Severity severity,
                           LogCategories& categories) const {
    const auto current = Snapshot();
    for (const auto& configuration : current->configurations)
        if (configuration->config.get() == config)
            return CanDisplayLog(configuration.get(), priority, severity, categories);
    return true;
}

bool Logger::CanDisplayLog(const OutputConfiguration* configuration, std::uint32_t priority, Severity severity,
                           LogCategories& categories) const {
    if (!configuration) return true;
    if (!Any(severity & configuration->typeFilter)) return false;
    if (configuration->sortedCategories.empty()) return true;
    const auto* callCategories = categories.Get(AutogenerateCategories());
    if (!callCategories) return true;
    // The first match decides even when it rejects. With "Game.Net" at minimum 5 and "Game" at 0,
    // a call carrying both at priority 3 is refused by "Game.Net" and "Game" is not consulted; at
    // priority 5 it passes if the severity fits that category too.
    for (const auto& category : configuration->sortedCategories) {
        if (std::find(callCategories->begin(), callCategories->end(), category.category) != callCategories->end())
            return Any(severity & category.logTypeFilter) && priority >= category.minimumPriority;
    }
    return true;
}

template <class Write>
void Logger::Route(std::uint32_t priority, Severity severity, LogCategories& categories, const Write& write) {
    // One snapshot serves the whole loop, so the entries and their outputs stay alive until the
    // message is written; a configuration removed meanwhile can still receive this message. Route
    // takes no lock for the writes, so a slow output does not block other log calls here.
    const auto current = Snapshot();
    for (const auto& configuration : current->configurations)
        if (CanDisplayLog(configuration.get(), priority, severity, categories)) write(*configuration->output);
}

void Logger::Log(const LogMessage& message, std::uint32_t priority, Severity severity, const Engine::Object* context,
                 LogCategories& categories) {
    // The text is taken inside the callback, so a builder runs once for each output that accepts
    // the message and not at all when they all refuse.
    Route(priority, severity, categories, [&](ILoggerOutput& output) {
        if (context)
            output.Log(message.Text(), priority, severity, context);
        else
            output.Log(message.Text(), priority, severity);
    });
}

void Logger::LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity,
                       const Engine::Object* context, LogCategories& categories) {
    Route(priority, severity, categories, [&](ILoggerOutput& output) {
        if (context)
            output.Log(args.GetMessage(), priority, severity, context);
        else
            output.Log(args.GetMessage(), priority, severity);
    });
}

LoggerOutputInitializer::LoggerOutputInitializer(Logger& logger, std::vector<Logger::LoaderPointer> loaders)
    : logger(logger), loaders(std::move(loaders)) {}

// The handlers capture this object, so they must be gone before it is. tokens_[i] belongs to
// loaders[i]; tokens_ is shorter when loading stopped early or never ran, hence both bounds.
LoggerOutputInitializer::~LoggerOutputInitializer() {
    for (std::size_t i = 0; i < tokens_.size() && i < loaders.size(); ++i)
        loaders[i]->RemoveLoggerOutputConfigChangedFrom(tokens_[i]);
}

std::vector<Logger::LoaderPointer> LoggerOutputInitializer::GetOutputLoaders() {
    RegisterFoundationTypes();
    std::vector<Logger::LoaderPointer> found;
    const auto* contract = Engine::TypeRegistry::Instance().Of<ILoggerOutputConfigLoader>();
    for (const auto* type : Utility::ReflectionUtility::GetInheritingTypes(contract)) {
        try {
            if (auto loader = type->CreateInstance<ILoggerOutputConfigLoader>()) found.push_back(std::move(loader));
        } catch (const std::exception& error) {
            Engine::Debug::LogError("Logger output config loader '" + type->FullName() +
                                    "' could not be created and is skipped: " + error.what());
        }
    }
    return found;
}

void LoggerOutputInitializer::LoadOutputsConfigs() {
    // Starts true without loaders. Otherwise it becomes true when a loader that delivered a config
    // asks for it; loaders that return null or throw do not count, so a single loader with nothing
    // to load gives false.
    bool autogenerate = loaders.empty();
    for (const auto& loader : loaders) {
        // Subscribing comes before Load and outside the try, so a loader has its token at the
        // matching index even when its Load fails.
        tokens_.push_back(
            loader->AddLoggerOutputConfigChangedFrom([this](const auto& newConfig, const auto& oldConfig) {
                OutputLoaderOnLoggerOutputConfigChangedFrom(newConfig, oldConfig);
            }));
        try {
            if (auto config = loader->Load()) {
                logger.AddConfig(std::move(config));
                autogenerate = autogenerate || loader->AutogenerateCategories();
            }
        } catch (const std::exception& error) {
            Engine::Debug::LogError(std::string("Logger output config loader failed and is skipped: ") + error.what());
        }
    }
    logger.SetAutogenerateCategories(autogenerate);
}

void LoggerOutputInitializer::OutputLoaderOnLoggerOutputConfigChangedFrom(
    const std::shared_ptr<ILoggerOutputConfig>& newConfig, const std::shared_ptr<ILoggerOutputConfig>& oldConfig) {
    // For a config changed in place both pointers are the same object. It must be removed first,
    // or AddConfig would find it listed and refuse it; adding it again re-reads its filters and
    // categories.
    if (oldConfig) logger.RemoveConfig(oldConfig);
    if (newConfig) logger.AddConfig(newConfig);
    const bool autogenerate = std::any_of(loaders.begin(), loaders.end(),
                                          [](const auto& loader) { return loader->AutogenerateCategories(); });
    logger.SetAutogenerateCategories(autogenerate);
}

}  // namespace Vantorin::FilteredLogger
