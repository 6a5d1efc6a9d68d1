#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/tester/overlay/ConsoleMessageFilter.h"

#include <cstdint>
#include <string>
#include <vector>

// The sections of the overlay's configuration node. Plain data, read from the SDK configuration.
namespace Vantorin::TesterGUI::Configuration {

enum class FillContentMoment { OnFoldoutFirstExpanded = 0, OnTesterGUIOpened = 1 };

struct GeneralConfiguration {
    bool showOnStartup = false;
    bool disableTesterGUI = false;
    bool rememberStateBetweenSessions = true;
    FillContentMoment fillContentMoment = FillContentMoment::OnFoldoutFirstExpanded;
    bool useFirebaseRemoteConfig = true;
    // The module version report service (HTTPS), without its route.
    std::string moduleVersionReportAddress = "https://modules.vantorin-games.example";
};

struct DisplayConfiguration {
    float sortingOrder = 100;
    std::string panelSettingsFileName = "TesterGUI_PanelSettings";
    std::string uxmlFileName = "TesterGUI_Layout";
    bool showAutoScrollOnMain = true;
    float backgroundOpacity = 0.7f;  // 0 .. 1
};

struct FoldoutVisibilityPreference {
    std::string foldoutType;  // kept in the file only
    std::string foldoutName;
    bool enabled = false;
    bool enabledByDefault = false;  // kept in the file only
};

struct FoldoutVisibility {
    std::vector<FoldoutVisibilityPreference> foldoutStatus;

    // The first entry for the class's simple name decides; without one, the class's mark.
    bool ShouldDisplayFoldout(const ::Engine::TypeInfo& type) const;
    static bool GetDefaultEnabledStatus(const ::Engine::TypeInfo& type);
};

// Preference written by the overlay service while the overlay is open.
inline constexpr const char* VisibilityPrefsKey = "TesterGUIVisibilityKey";

}  // namespace Vantorin::TesterGUI::Configuration

namespace Vantorin::TesterGUI {

// The console's section.
struct ConsoleConfiguration {
    bool showConsole = true;
    std::int32_t bufferLength = 3000;
    std::int32_t bufferRemoveChunk = 100;
    std::int32_t maxMessageLen = 300;  // negative: whole texts
    std::vector<ColorFilterConfiguration> colorFilters = DefaultColorFilters();
    std::vector<std::string> predefinedFilters = DefaultPredefinedFilters();
};

// The FPS graph's section; the service drawing it reads the node's own record, so panel changes stick.
struct FPSCounterSettings {
    bool captureInTheBackground = true;
    std::int32_t sampleCount = 240;
    std::int32_t textureHeight = 40;
    ::Engine::Color32 plotColor{0, 255, 0, 255};
    ::Engine::Color32 guidesColor{51, 178, 178, 128};
    ::Engine::Color32 bgColor{31, 102, 77, 153};
    ::Engine::Color32 bgColorAlt{102, 128, 128, 153};
    ::Engine::Color32 markerColor{229, 51, 51, 255};
    ::Engine::Rect initialRectNormalized{0.01f, 0.01f, 0.98f, 0.2f};
    std::int32_t fontSize = 20;
    float opacity = 0.6f;
    float textureRefreshInterval = 0.1f;  // seconds
};

}  // namespace Vantorin::TesterGUI

namespace Vantorin::TesterGUI::Launcher {

enum class ScreenCorner { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3, None = 4 };

struct LauncherConfiguration {
    // Once round the screen clockwise from the top left, back to where it started.
    std::vector<ScreenCorner> sequence{ScreenCorner::TopLeft, ScreenCorner::TopRight, ScreenCorner::BottomRight,
                                       ScreenCorner::BottomLeft, ScreenCorner::TopLeft};
    float cornerSize = 0.2f;  // fraction of the screen's width and height
    bool allowClosingWithBack = true;
};

}  // namespace Vantorin::TesterGUI::Launcher
