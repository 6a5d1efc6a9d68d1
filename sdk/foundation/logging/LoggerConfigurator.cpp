/*
 * Supplies the logger with its settings from the shipped configuration. The loader's Load reads
 * the config node, stores it in a process-wide state and watches it for external updates, which
 * Listeners passes on to its subscribers as a change of the same node. The node joins its category
 * lists into one cached list, and the build filter settings name the output type and the
 * severities. The foldout shows the resulting settings, taken from the stored node when there is
 * one.
 */
#include "sdk/foundation/logging/LoggerConfigurator.h"

#include "platform/core/Application.h"
#include "platform/storage/Resources.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <map>

namespace Vantorin::FilteredLoggerConfigurator {

namespace {

constexpr const char* EngineOutputTypeName = "Vantorin.FilteredLogger.Output.EngineOutput";

std::mutex& CategoriesMutex() {
    static std::mutex mutex;
    return mutex;
}

struct LoaderState {
    std::mutex mutex;
    std::shared_ptr<LoggerConfiguratorConfigNode> node;
};

LoaderState& TheLoaderState() {
    static LoaderState state;
    return state;
}

// Info and Error together give "Info, Error"; a filter with none of the three kinds gives
// "Disabled".
std::string SeverityNames(Severity filter) {
    std::string names;
    const std::pair<Severity, const char*> kinds[] = {
        {Severity::Info, "Info"}, {Severity::Warning, "Warning"}, {Severity::Error, "Error"}};
    for (const auto& [kind, name] : kinds) {
        if (!FilteredLogger::Any(filter & kind)) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names.empty() ? "Disabled" : names;
}

}  // namespace

BuildFilterSettings::BuildFilterSettings() : outputType(EngineOutputTypeName) {}

BuildFilterSettings::BuildFilterSettings(Severity customFilter, bool autogenerate)
    : outputType(EngineOutputTypeName), typeFilter(customFilter), autogenerateCategories(autogenerate) {}

const ::Engine::TypeInfo* BuildFilterSettings::OutputProviderType() const {
    if (outputType.empty()) return nullptr;
    return Utility::ReflectionUtility::GetTypeIncludingFormerNames(outputType);
}

void BuildFilterSettings::SetOutputProviderType(const ::Engine::TypeInfo* type) {
    // Null is stored as an empty name, which OutputProviderType turns back into null.
    outputType = type ? type->FullName() : std::string();
}

std::optional<std::vector<CategoryConfig>> LoggerConfiguratorConfigNode::Categories() const {
    std::lock_guard lock(CategoriesMutex());
    // The order matters: predefined, custom, then grouped. Logger keeps the first of two equal
    // names, so a predefined entry wins over a custom one. While the flag is set the three lists
    // are not read again, so a change to them does not show in the result.
    if (!allCategoriesReady_) {
        allCategories = predefinedCategories.categories;
        allCategories.insert(allCategories.end(), customCategories.begin(), customCategories.end());
        for (const auto& group : groupedCategories)
            allCategories.insert(allCategories.end(), group.categories.begin(), group.categories.end());
        allCategoriesReady_ = true;
    }
    return allCategories;
}

struct LoggerConfiguratorOutputLoader::Listeners {
    std::mutex mutex;
    Token nextToken = 1;
    std::map<Token, ChangedHandler> handlers;
    std::shared_ptr<LoggerConfiguratorConfigNode> watched;
    ::Engine::EventToken subscription{};

    void Raise() {
        std::vector<ChangedHandler> copies;
        std::shared_ptr<LoggerConfiguratorConfigNode> node;
        {
            std::lock_guard lock(mutex);
            node = watched;
            for (const auto& [token, handler] : handlers) copies.push_back(handler);
        }
        // Handlers run from a copy, after the lock is released, so one may add or remove a
        // subscription without deadlocking on the mutex. The node was changed in place, so it is
        // passed as both the new and the old config.
        for (const auto& handler : copies) handler(node, node);
    }
    void Unwatch() {
        // The subscription is removed through the node, so this must come before the pointer is
        // reset.
        if (watched) watched->UpdatedExternally.Remove(subscription);
        watched.reset();
    }
};

LoggerConfiguratorOutputLoader::LoggerConfiguratorOutputLoader() : listeners_(std::make_shared<Listeners>()) {}

// The process-wide state can keep the node alive after this loader is gone, so the subscription
// has to be removed explicitly.
LoggerConfiguratorOutputLoader::~LoggerConfiguratorOutputLoader() { listeners_->Unwatch(); }

std::shared_ptr<LoggerConfiguratorConfigNode> LoggerConfiguratorOutputLoader::configNode() {
    auto& state = TheLoaderState();
    std::lock_guard lock(state.mutex);
    return state.node;
}

FilteredLogger::ILoggerOutputConfigLoader::Token LoggerConfiguratorOutputLoader::AddLoggerOutputConfigChangedFrom(
    ChangedHandler handler) {
    std::lock_guard lock(listeners_->mutex);
    const Token token = listeners_->nextToken++;
    listeners_->handlers.emplace(token, std::move(handler));
    return token;
}

void LoggerConfiguratorOutputLoader::RemoveLoggerOutputConfigChangedFrom(Token token) {
    std::lock_guard lock(listeners_->mutex);
    listeners_->handlers.erase(token);
}

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
    const auto node = configNode();
    // False while no node is stored, so a loader has to be asked after its Load, not before.
    return node && node->CurrentBuildFilterSettings().autogenerateCategories;
}

FilteredLogger::ILoggerOutputConfigLoader::ConfigPointer LoggerConfiguratorOutputLoader::Load() {
    // Inside the editor the built-in output stays; this app never runs there.
    if (::Engine::Application::isEditor()) return nullptr;
    // Ends the watch of an earlier Load; its subscription token is overwritten below and could not
    // be used to remove it afterwards.
    listeners_->Unwatch();
    // No configuration shipped: nothing to configure, and nothing to report twice while the logger is made.
    using ::Engine::Storage::Resources;
    if (!Resources::Exists("Core/config") && !Resources::Exists("Core/compressed_config")) return nullptr;
    RegisterFoundationTypes();
    const auto config = ConfigTools::LoadConfig();
    // Without its section the node is not part of the configuration, so its defaults are not applied:
    // the built-in output stays (also when the configuration is missing or unreadable).
    if (!config || !config->ContainsPropertyTreeKey(LoggerConfiguratorConfigNode::ConfigKey)) return nullptr;
    auto node = config->GetConfigNode<LoggerConfiguratorConfigNode>(LoggerConfiguratorConfigNode::ConfigKey);
    if (!node) return nullptr;
    {
        // Stored before returning, because the logger's initializer calls AutogenerateCategories
        // right after Load and that reads this state.
        auto& state = TheLoaderState();
        std::lock_guard lock(state.mutex);
        state.node = node;
    }
    // The node holds the callback and Listeners holds the node, so a strong pointer here would
    // form a cycle that keeps both alive.
    std::weak_ptr<Listeners> weak = listeners_;
    listeners_->watched = node;
    listeners_->subscription = node->UpdatedExternally.Add([weak] {
        if (auto alive = weak.lock()) alive->Raise();
    });
    return node;
}

void LoggerConfiguratorOutputLoader::ResetForTests() {
    auto& state = TheLoaderState();
    std::lock_guard lock(state.mutex);
    state.node.reset();
}

void LoggerFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    using namespace TesterGUI::ElementFactoryExtensions;
    const auto config = ConfigTools::LoadConfig();
    const bool active = config && config->ContainsPropertyTreeKey(LoggerConfiguratorConfigNode::ConfigKey);
    AddBoolStatus(factory, "Logger Config Node Active", active);
    if (!active)
        AddLabel(factory,
                 "Logger Config Node is not part of the active configuration. Enable Use This Config Node to apply its "
                 "settings.");

    auto node = LoggerConfiguratorOutputLoader::configNode();
    // The node stored by Load comes first, so the page shows what the logger was given. Without
    // one the configuration is asked directly, even when its section is absent, so values can
    // appear although the status above says the node is not active.
    if (!node && config)
        node = config->GetConfigNode<LoggerConfiguratorConfigNode>(LoggerConfiguratorConfigNode::ConfigKey);
    if (!node) {
        AddLabel(factory, "Effective Logger configuration is unavailable.");
        return;
    }
    const auto& profile = node->CurrentBuildFilterSettings();
    AddValueLabel(factory, "Build Profile", "Release Build");
    AddValueLabel(factory, "Output Provider", profile.outputType.empty() ? "Unavailable" : profile.outputType);
    AddBoolStatus(factory, "Autogenerate Categories", profile.autogenerateCategories);
    AddBoolStatus(factory, "Info Logs", FilteredLogger::Any(profile.typeFilter & Severity::Info));
    AddBoolStatus(factory, "Warning Logs", FilteredLogger::Any(profile.typeFilter & Severity::Warning));
    AddBoolStatus(factory, "Error Logs", FilteredLogger::Any(profile.typeFilter & Severity::Error));

    // This list still contains duplicates, which the logger drops only from its own copy, so the
    // count shown can be higher than the number of filters in use.
    const auto categories = node->Categories().value_or(std::vector<CategoryConfig>{});
    if (categories.empty()) {
        AddValueLabel(factory, "Category Filters", "None");
        return;
    }
    auto sub = AddSubFactory(factory, "Category Filters (" + std::to_string(categories.size()) + ")");
    // A filter of Info and Warning with minimum priority 2 reads "Info, Warning; Minimum Priority
    // 2".
    for (const auto& category : categories)
        AddValueLabel(
            *sub, category.category.empty() ? "Unnamed Category" : category.category,
            SeverityNames(category.logTypeFilter) + "; Minimum Priority " + std::to_string(category.minimumPriority));
}

}  // namespace Vantorin::FilteredLoggerConfigurator
