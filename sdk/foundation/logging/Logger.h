#pragma once

#include "sdk/foundation/logging/CallSite.h"
#include "sdk/foundation/logging/LogMessage.h"
#include "sdk/foundation/logging/LoggerInterfaces.h"
#include "sdk/foundation/logging/MessageArgs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Vantorin::FilteredLogger {

class LoggerOutputInitializer;

// Hands each message to the outputs whose configurations accept it. Log calls may come from any thread:
// they read an immutable snapshot of the output list, which configuration changes replace as a whole.
class Logger {
public:
    static constexpr std::uint32_t DefaultPriority = 0;

    struct OutputConfiguration {
        std::shared_ptr<ILoggerOutputConfig> config;
        std::shared_ptr<ILoggerOutput> output;
        std::vector<CategoryConfig> sortedCategories;  // most specific first, no duplicates
        // Read from config when it was added; a changed configuration is added again by its loader.
        Severity typeFilter = SeverityFilterAll;
        bool disableBuiltInOutput = false;
        const ::Engine::TypeInfo* outputProviderType = nullptr;
    };
    using ConfigurationPointer = std::shared_ptr<const OutputConfiguration>;
    using LoaderPointer = std::shared_ptr<ILoggerOutputConfigLoader>;

    // Loaders are every registered concrete ILoggerOutputConfigLoader.
    Logger();
    explicit Logger(std::vector<LoaderPointer> loaders);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The logger's own warnings about the config carry the categories of `caller`, so category filters
    // apply to them as to any message of that code.
    void AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config,
                   CallSite caller = std::source_location::current());
    void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);

    // For the default output configuration.
    bool CanDisplayLog(std::uint32_t priority, Severity severity, LogCategories& categories) const;
    // For the listed configuration of this config object; true when none is listed.
    bool CanDisplayLog(const ILoggerOutputConfig* config, std::uint32_t priority, Severity severity,
                       LogCategories& categories) const;

    void Log(const LogMessage& message, std::uint32_t priority, Severity severity, const ::Engine::Object* context,
             LogCategories& categories);
    void LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity, const ::Engine::Object* context,
                   LogCategories& categories);

    ConfigurationPointer DefaultOutputConfiguration() const;
    std::vector<ConfigurationPointer> OutputConfigurations() const;
    bool AutogenerateCategories() const { return autogenerateCategories.load(); }
    void SetAutogenerateCategories(bool value) { autogenerateCategories.store(value); }
    const std::vector<LoaderPointer>& Loaders() const;

private:
    struct State {
        std::vector<ConfigurationPointer> configurations;
        ConfigurationPointer defaultConfiguration;
    };

    void Initialize(std::vector<LoaderPointer> loaders);
    std::shared_ptr<const State> Snapshot() const;
    void Publish(std::vector<ConfigurationPointer> configurations, bool updateDefault);
    ConfigurationPointer ProcessConfig(const std::shared_ptr<ILoggerOutputConfig>& config, const CallSite& caller);
    bool CanDisplayLog(const OutputConfiguration* configuration, std::uint32_t priority, Severity severity,
                       LogCategories& categories) const;
    template <class Write>
    void Route(std::uint32_t priority, Severity severity, LogCategories& categories, const Write& write);
    void LogOwnWarning(const LogMessage& message);

    mutable std::mutex snapshotMutex_;
    std::shared_ptr<const State> state_;
    std::recursive_mutex changeMutex_;  // serialises configuration changes
    ConfigurationPointer builtInOutputConfiguration;
    std::atomic<bool> autogenerateCategories{true};
    std::unique_ptr<LoggerOutputInitializer> initializer_;
};

// Finds the loaders, adds what they load and follows their change events.
class LoggerOutputInitializer {
public:
    LoggerOutputInitializer(Logger& logger, std::vector<Logger::LoaderPointer> loaders);
    ~LoggerOutputInitializer();
    LoggerOutputInitializer(const LoggerOutputInitializer&) = delete;
    LoggerOutputInitializer& operator=(const LoggerOutputInitializer&) = delete;

    // Every registered concrete loader, made in registry order; one that cannot be made is reported and skipped.
    static std::vector<Logger::LoaderPointer> GetOutputLoaders();
    void LoadOutputsConfigs();
    const std::vector<Logger::LoaderPointer>& Loaders() const { return loaders; }

private:
    void OutputLoaderOnLoggerOutputConfigChangedFrom(const std::shared_ptr<ILoggerOutputConfig>& newConfig,
                                                     const std::shared_ptr<ILoggerOutputConfig>& oldConfig);

    Logger& logger;
    const std::vector<Logger::LoaderPointer> loaders;
    std::vector<ILoggerOutputConfigLoader::Token> tokens_;
};

}  // namespace Vantorin::FilteredLogger
