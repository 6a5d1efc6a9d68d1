/*
 * Works out whether the tester overlay may open by itself, and describes its configuration section
 * to the type registry. The start-up decision combines the general settings with a stored integer
 * preference, and the remote switch influences it by overwriting disableTesterGUI in memory.
 * UpdateRemoteConfigAsync therefore has to finish before ShouldShowOnStart is asked if the remote
 * answer is to count. The asynchronous part refers to the node weakly, so waiting for an answer
 * does not prolong the node's life. The registration pairs field names with member pointers,
 * describing nested types ahead of the sections that hold them.
 */
#include "sdk/tester/overlay/TesterGUIConfigNode.h"

#include "platform/storage/Preferences.h"

namespace Vantorin::TesterGUI::Configuration {

// Just a stored 1 counts as open: a missing preference, 0 or 2 gives false. With
// rememberStateBetweenSessions off, a stored 1 gives false as well.
bool TesterGUIConfigNode::SavedState() const {
    const auto stored = ::Engine::Storage::Preferences::TryGetInt(VisibilityPrefsKey);
    // Presence is tested before the value is read, since there is nothing to dereference on a
    // first run.
    return stored && *stored == 1 && generalConfiguration.rememberStateBetweenSessions;
}

// The checks run from strongest to weakest. With disableTesterGUI and showOnStartup both true the
// result is false; with showOnStartup alone it is true even when the stored preference is 0.
bool TesterGUIConfigNode::ShouldShowOnStart() const {
    if (generalConfiguration.disableTesterGUI) return false;
    if (generalConfiguration.showOnStartup) return true;
    return SavedState();
}

::Engine::Task<RemoteFlagState> TesterGUIConfigNode::UpdateRemoteConfigAsync() {
    // With the remote switch unused, the caller still gets a finished task to await. No checker is
    // made and disableTesterGUI keeps its configured value.
    if (!generalConfiguration.useFirebaseRemoteConfig) return ::Engine::Tasks::FromResult(RemoteFlagState::Unspecified);
    // Later calls on the same node reuse this checker.
    if (!firebaseChecker) firebaseChecker = std::make_shared<FirebaseRemoteEnableCheck>();
    // Both arguments are passed by value into a static coroutine, so its frame holds no bare this.
    // The shared checker survives the wait even if the node that made it is destroyed. For a node
    // not owned by a shared_ptr the weak pointer is empty, and the answer is returned without
    // being applied.
    return ApplyRemoteAnswer(weak_from_this(), firebaseChecker);
}

::Engine::Task<RemoteFlagState> TesterGUIConfigNode::ApplyRemoteAnswer(
    std::weak_ptr<TesterGUIConfigNode> node, std::shared_ptr<FirebaseRemoteEnableCheck> checker) {
    const auto check = checker->CheckIfRemoteDisabled();
    // An exception from the fetch leaves the coroutine here, before disableTesterGUI is touched.
    const RemoteFlagState answer = co_await check;
    // Locked after the wait, not before, so the node is kept alive just for the assignment.
    if (auto alive = node.lock()) {
        // The remote answer overrides the file in both directions: a configured disableTesterGUI
        // of true becomes false on Enabled. Unspecified matches neither test and leaves the flag
        // alone.
        if (answer == RemoteFlagState::Enabled) alive->generalConfiguration.disableTesterGUI = false;
        if (answer == RemoteFlagState::Disabled) alive->generalConfiguration.disableTesterGUI = true;
    }
    co_return answer;
}

// Each field is bound by a text name and a member pointer, so a member added to one of these
// structs stays unknown to the registry until it gets an entry here. Renaming a member leaves its
// text name as it was unless that is changed too.
void RegisterConfigurationTypes(::Engine::TypeRegistry::Unit& unit) {
    auto& registry = unit.Registry();
    // Engine value types the sections hold, unless another module described them first.
    if (!registry.Of<::Engine::Color>())
        unit.Class<::Engine::Color>("Engine.Color")
            .Field("r", &::Engine::Color::r)
            .Field("g", &::Engine::Color::g)
            .Field("b", &::Engine::Color::b)
            .Field("a", &::Engine::Color::a);
    // Tested separately from Color, because a module may have described one of the two and not the
    // other.
    if (!registry.Of<::Engine::Color32>())
        unit.Class<::Engine::Color32>("Engine.Color32")
            .Field("r", &::Engine::Color32::r)
            .Field("g", &::Engine::Color32::g)
            .Field("b", &::Engine::Color32::b)
            .Field("a", &::Engine::Color32::a);
    if (!registry.Of<::Engine::Rect>())
        unit.Class<::Engine::Rect>("Engine.Rect")
            .Field("x", &::Engine::Rect::x)
            .Field("y", &::Engine::Rect::y)
            .Field("width", &::Engine::Rect::width)
            .Field("height", &::Engine::Rect::height);

    // Described ahead of ConsoleConfiguration, whose colorFilters list is made of these.
    unit.Class<ColorFilterConfiguration>("Vantorin.TesterGUI.ColorFilterConfiguration")
        .Field("filterString", &ColorFilterConfiguration::filterString)
        .Field("color", &ColorFilterConfiguration::color)
        .Field("enabled", &ColorFilterConfiguration::enabled);
    unit.Class<ConsoleConfiguration>("Vantorin.TesterGUI.ConsoleConfiguration")
        .Field("showConsole", &ConsoleConfiguration::showConsole)
        .Field("bufferLength", &ConsoleConfiguration::bufferLength)
        .Field("bufferRemoveChunk", &ConsoleConfiguration::bufferRemoveChunk)
        .Field("maxMessageLen", &ConsoleConfiguration::maxMessageLen)
        .Field("colorFilters", &ConsoleConfiguration::colorFilters)
        .Field("predefinedFilters", &ConsoleConfiguration::predefinedFilters);
    // The colours and the initial rectangle use the Color32 and Rect descriptions ensured above.
    unit.Class<FPSCounterSettings>("Vantorin.TesterGUI.FPSCounterSettings")
        .Field("captureInTheBackground", &FPSCounterSettings::captureInTheBackground)
        .Field("sampleCount", &FPSCounterSettings::sampleCount)
        .Field("textureHeight", &FPSCounterSettings::textureHeight)
        .Field("plotColor", &FPSCounterSettings::plotColor)
        .Field("guidesColor", &FPSCounterSettings::guidesColor)
        .Field("bgColor", &FPSCounterSettings::bgColor)
        .Field("bgColorAlt", &FPSCounterSettings::bgColorAlt)
        .Field("markerColor", &FPSCounterSettings::markerColor)
        .Field("initialRectNormalized", &FPSCounterSettings::initialRectNormalized)
        .Field("fontSize", &FPSCounterSettings::fontSize)
        .Field("opacity", &FPSCounterSettings::opacity)
        .Field("textureRefreshInterval", &FPSCounterSettings::textureRefreshInterval);

    using Launcher::LauncherConfiguration;
    using Launcher::ScreenCorner;
    // Listed by underlying value, 0 to 4, which is not the clockwise order of the launcher's
    // default sequence.
    unit.Enum<ScreenCorner>("Vantorin.TesterGUI.Launcher.ScreenCorner")
        .Value("TopLeft", ScreenCorner::TopLeft)
        .Value("BottomLeft", ScreenCorner::BottomLeft)
        .Value("TopRight", ScreenCorner::TopRight)
        .Value("BottomRight", ScreenCorner::BottomRight)
        .Value("None", ScreenCorner::None);
    unit.Class<LauncherConfiguration>("Vantorin.TesterGUI.Launcher.LauncherConfiguration")
        .Field("sequence", &LauncherConfiguration::sequence)
        .Field("cornerSize", &LauncherConfiguration::cornerSize)
        .Field("allowClosingWithBack", &LauncherConfiguration::allowClosingWithBack);

    unit.Enum<FillContentMoment>("Vantorin.TesterGUI.Configuration.FillContentMoment")
        .Value("OnFoldoutFirstExpanded", FillContentMoment::OnFoldoutFirstExpanded)
        .Value("OnTesterGUIOpened", FillContentMoment::OnTesterGUIOpened);
    unit.Class<GeneralConfiguration>("Vantorin.TesterGUI.Configuration.GeneralConfiguration")
        .Field("showOnStartup", &GeneralConfiguration::showOnStartup)
        .Field("disableTesterGUI", &GeneralConfiguration::disableTesterGUI)
        .Field("rememberStateBetweenSessions", &GeneralConfiguration::rememberStateBetweenSessions)
        .Field("fillContentMoment", &GeneralConfiguration::fillContentMoment)
        .Field("useFirebaseRemoteConfig", &GeneralConfiguration::useFirebaseRemoteConfig)
        .Field("moduleVersionReportAddress", &GeneralConfiguration::moduleVersionReportAddress);
    unit.Class<DisplayConfiguration>("Vantorin.TesterGUI.Configuration.DisplayConfiguration")
        .Field("sortingOrder", &DisplayConfiguration::sortingOrder)
        .Field("panelSettingsFileName", &DisplayConfiguration::panelSettingsFileName)
        .Field("uxmlFileName", &DisplayConfiguration::uxmlFileName)
        .Field("showAutoScrollOnMain", &DisplayConfiguration::showAutoScrollOnMain)
        .Field("backgroundOpacity", &DisplayConfiguration::backgroundOpacity);
    // foldoutType and enabledByDefault are described although the visibility lookup reads just
    // foldoutName and enabled.
    unit.Class<FoldoutVisibilityPreference>("Vantorin.TesterGUI.Configuration.FoldoutVisibilityPreference")
        .Field("foldoutType", &FoldoutVisibilityPreference::foldoutType)
        .Field("foldoutName", &FoldoutVisibilityPreference::foldoutName)
        .Field("enabled", &FoldoutVisibilityPreference::enabled)
        .Field("enabledByDefault", &FoldoutVisibilityPreference::enabledByDefault);
    unit.Class<FoldoutVisibility>("Vantorin.TesterGUI.Configuration.FoldoutVisibility")
        .Field("foldoutStatus", &FoldoutVisibility::foldoutStatus);
    // The registered names are those of the data members, so the console section is "console"
    // although its accessor is ConsoleConfiguration. firebaseChecker is left out because it is
    // runtime state.
    unit.Class<TesterGUIConfigNode>("Vantorin.TesterGUI.Configuration.TesterGUIConfigNode")
        .Base<ConfigNode>()
        .Field("generalConfiguration", &TesterGUIConfigNode::generalConfiguration)
        .Field("launcherConfiguration", &TesterGUIConfigNode::launcherConfiguration)
        .Field("displayConfiguration", &TesterGUIConfigNode::displayConfiguration)
        .Field("console", &TesterGUIConfigNode::console)
        .Field("fpsCounterSettings", &TesterGUIConfigNode::fpsCounterSettings)
        .Field("enabledStatusConfiguration", &TesterGUIConfigNode::enabledStatusConfiguration);
}

}  // namespace Vantorin::TesterGUI::Configuration
