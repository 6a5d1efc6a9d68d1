#pragma once

#include "sdk/contracts/TesterGui.h"
#include "sdk/foundation/logging/CategoryConfig.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/logging/LoggerInterfaces.h"
#include "sdk/foundation/core/ServiceContracts.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Feeds the SDK logger from the "logger" section of the configuration.
namespace Vantorin::FilteredLoggerConfigurator {

using FilteredLogger::CategoryConfig;
using FilteredLogger::Severity;

// What one build profile writes, and where.
struct BuildFilterSettings {
    BuildFilterSettings();
    BuildFilterSettings(Severity customFilter, bool autogenerateCategories);

    std::string outputType;  // full name of the output class
    Severity typeFilter = FilteredLogger::SeverityFilterAll;
    bool autogenerateCategories = true;

    // Null when the name resolves to no class.
    const ::Engine::TypeInfo* OutputProviderType() const;
    void SetOutputProviderType(const ::Engine::TypeInfo* type);
};

// A named list of category filters; the two flags only guide editing tools.
struct CategoryGroup {
    CategoryGroup() = default;
    explicit CategoryGroup(std::string groupName) : disableNameChanges(true), name(std::move(groupName)) {}
    CategoryGroup(std::string groupName, bool disableCategories)
        : disableNameChanges(true), disableCategoriesChanges(disableCategories), name(std::move(groupName)) {}

    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
    std::string name = "New Group";
    std::vector<CategoryConfig> categories;
};

// The "logger" section; the node is itself the logger's output configuration.
class LoggerConfiguratorConfigNode : public ConfigNode, public FilteredLogger::ILoggerOutputConfig {
public:
    static constexpr const char* ConfigKey = "logger";
    static constexpr const char* DefaultNodeFileName = "Logger Config Node";

    BuildFilterSettings releaseBuildFilterSettings{static_cast<Severity>(6), false};
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories{"Predefined Categories"};
    std::vector<CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

    std::string Key() const override { return ConfigKey; }
    bool SupportsGoogleSheets() const override { return false; }

    // This app runs release builds; the other profiles serve other build kinds.
    const BuildFilterSettings& CurrentBuildFilterSettings() const { return releaseBuildFilterSettings; }

    // Built once, on first read: the predefined group's, the custom ones, then each group's.
    std::optional<std::vector<CategoryConfig>> Categories() const override;
    Severity TypeFilter() const override { return CurrentBuildFilterSettings().typeFilter; }
    const ::Engine::TypeInfo* OutputProviderType() const override {
        return CurrentBuildFilterSettings().OutputProviderType();
    }
    bool DisableBuiltInOutput() const override { return true; }

private:
    mutable bool allCategoriesReady_ = false;
    mutable std::vector<CategoryConfig> allCategories;
};

// The same settings on the older JSON-file node; nothing reads it at run time.
class LoggerConfiguratorLegacyJsonConfigNode : public JsonConfigNode {
public:
    static constexpr const char* DefaultNodeFileName = "Logger Config Node";

    BuildFilterSettings releaseBuildFilterSettings{static_cast<Severity>(6), false};
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories{"Predefined Categories", true};
    std::vector<CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;
};

// For configuration editing tools only.
struct BuildFilterSettingsDrawerAttribute : ::Engine::Attribute {
    BuildFilterSettingsDrawerAttribute(std::string displayedName, bool disabledAutogenerateCategories = false)
        : DisplayedName(std::move(displayedName)), DisabledAutogenerateCategories(disabledAutogenerateCategories) {}
    std::string DisplayedName;
    bool DisabledAutogenerateCategories;
};

// Found by the logger's type search; hands it the node and reports remote changes of it.
class LoggerConfiguratorOutputLoader : public FilteredLogger::ILoggerOutputConfigLoader {
public:
    LoggerConfiguratorOutputLoader();
    ~LoggerConfiguratorOutputLoader() override;

    // The node last loaded, by any loader.
    static std::shared_ptr<LoggerConfiguratorConfigNode> configNode();
    static std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() { return configNode(); }

    Token AddLoggerOutputConfigChangedFrom(ChangedHandler handler) override;
    void RemoveLoggerOutputConfigChangedFrom(Token token) override;
    bool AutogenerateCategories() const override;
    // Null when the configuration could not be loaded (the built-in output then stays).
    ConfigPointer Load() override;
    ConfigPointer LoadConfig() { return Load(); }

    // Tests only: forget the node last loaded.
    static void ResetForTests();

private:
    struct Listeners;
    std::shared_ptr<Listeners> listeners_;
};

class LoggerConfiguratorService : public AsyncCoreService, public virtual ILoggerConfiguratorService {
public:
    std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() const override {
        return LoggerConfiguratorOutputLoader::LoggerOutputConfig();
    }

protected:
    void InitializeService(InitializationCallback callback) override { callback(true); }
    void DeinitializeService(DeinitializationCallback callback) override { callback(); }
};

// The tester panel's view of the logger configuration in effect.
class LoggerFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Logger"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::FilteredLoggerConfigurator
