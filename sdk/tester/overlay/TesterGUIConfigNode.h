#pragma once

#include "platform/core/Task.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/tester/overlay/FirebaseRemoteEnableCheck.h"
#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI::Configuration {

// The sections of the overlay's configuration as the overlay's parts read them.
class IConfigProvider {
public:
    virtual ~IConfigProvider() = default;
    virtual Configuration::DisplayConfiguration& DisplayConfiguration() = 0;
    virtual TesterGUI::FPSCounterSettings& FPSCounterSettings() = 0;
    virtual Configuration::GeneralConfiguration& GeneralConfiguration() = 0;
    virtual Launcher::LauncherConfiguration& LauncherConfiguration() = 0;
    virtual TesterGUI::ConsoleConfiguration& ConsoleConfiguration() = 0;
    virtual FoldoutVisibility& EnabledStatusConfiguration() = 0;
    // The same section as FPSCounterSettings.
    virtual TesterGUI::FPSCounterSettings& FpsCounterSettings() = 0;
};

// The overlay's configuration, the "TesterGUIConfigNode" section. Config hands out one node per section
// while someone holds it, so the service, the launcher and the console see the same values, including
// a disableTesterGUI changed by the remote switch. Main thread.
class TesterGUIConfigNode : public ConfigNode,
                            public IConfigProvider,
                            public std::enable_shared_from_this<TesterGUIConfigNode> {
public:
    static constexpr const char* ConfigKey = "TesterGUIConfigNode";
    static constexpr const char* VisibilityPrefsKey = Configuration::VisibilityPrefsKey;

    Configuration::GeneralConfiguration generalConfiguration;
    Launcher::LauncherConfiguration launcherConfiguration;
    Configuration::DisplayConfiguration displayConfiguration;
    TesterGUI::ConsoleConfiguration console;
    TesterGUI::FPSCounterSettings fpsCounterSettings;
    FoldoutVisibility enabledStatusConfiguration;
    // Made on first use; not part of the file.
    std::shared_ptr<FirebaseRemoteEnableCheck> firebaseChecker;

    std::string Key() const override { return ConfigKey; }

    Configuration::DisplayConfiguration& DisplayConfiguration() override { return displayConfiguration; }
    TesterGUI::FPSCounterSettings& FPSCounterSettings() override { return fpsCounterSettings; }
    Configuration::GeneralConfiguration& GeneralConfiguration() override { return generalConfiguration; }
    Launcher::LauncherConfiguration& LauncherConfiguration() override { return launcherConfiguration; }
    TesterGUI::ConsoleConfiguration& ConsoleConfiguration() override { return console; }
    FoldoutVisibility& EnabledStatusConfiguration() override { return enabledStatusConfiguration; }
    TesterGUI::FPSCounterSettings& FpsCounterSettings() override { return fpsCounterSettings; }

    // Whether the overlay opens by itself after start-up: never while switched off, always with
    // showOnStartup, otherwise as it was when the app last ran.
    bool ShouldShowOnStart() const;
    // The overlay was open when the app last ran, and that is to be remembered.
    bool SavedState() const;

    // Asks the remote switch (unless useFirebaseRemoteConfig is off) and applies its answer to
    // disableTesterGUI. A failing fetch reaches the caller. The node must be held by a shared_ptr, as
    // Config hands it out; a node gone before the answer is left alone.
    ::Engine::Task<RemoteFlagState> UpdateRemoteConfigAsync();

private:
    static ::Engine::Task<RemoteFlagState> ApplyRemoteAnswer(std::weak_ptr<TesterGUIConfigNode> node,
                                                             std::shared_ptr<FirebaseRemoteEnableCheck> checker);
};

// Registers the node and its sections in the overlay's type unit.
void RegisterConfigurationTypes(::Engine::TypeRegistry::Unit& unit);

}  // namespace Vantorin::TesterGUI::Configuration
