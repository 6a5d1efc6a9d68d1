#pragma once

#include "platform/core/Event.h"
#include "platform/core/Task.h"
#include "platform/render/Screen.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/foundation/testmenu/ScreenCornerSquares.h"
#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include <memory>

namespace Vantorin::TesterGUI::Launcher {

// Opens the tester overlay when one continuous drag (the mouse on the desktop, the first finger on a
// phone) passes through the screen corners in the configured order. Starts once Core has initialised and
// the remote switch has answered; stays off when switched off remotely or locally, or when the sequence
// is shorter than three corners. Main thread; held by Core in a shared_ptr (its handlers hold it weakly).
class TesterGUILauncherService : public CoreService, public std::enable_shared_from_this<TesterGUILauncherService> {
public:
    ~TesterGUILauncherService() override;

    void ShowTesterGUI();
    void HideTesterGUI();
    void ToggleTesterGUI();

    // The corner of a screen position (pixels from the bottom left) under the current squares.
    ScreenCorner CornerOf(const ::Engine::Vector2& position) const;
    int CurrentSequenceIndex() const { return currentSequenceIndex; }
    bool IsActive() const { return frameToken_ != 0; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    static ::Engine::Task<> StartLauncher(std::weak_ptr<TesterGUILauncherService> weak);
    static ::Engine::Task<> ComputeCorners(std::weak_ptr<TesterGUILauncherService> weak);
    void OnCoreInitialized();
    void OnFrame();
    void ResetTracking();
    void Track(const ::Engine::Vector2& position);

    ScreenCorner lastCorner = ScreenCorner::None;
    ::Engine::Render::ScreenOrientation orientation = ::Engine::Render::ScreenOrientation::Portrait;
    LauncherConfiguration configuration;
    int screenWidth = 0;
    int screenHeight = 0;
    Utility::ScreenCornerSquares squares_;
    int currentSequenceIndex = 0;
    ScreenCorner nextCorner = ScreenCorner::None;
    ::Engine::EventToken coreInitializedToken_ = 0;
    ::Engine::EventToken frameToken_ = 0;
};

}  // namespace Vantorin::TesterGUI::Launcher
