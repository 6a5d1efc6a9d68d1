#pragma once

#include "platform/ui/Controls.h"
#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI {

class OutputPanel;
class TesterGUIService;

// The "Console Log Files" panel: records the console to files in the persistent data folder, places
// marker lines, lists the recorded files and replays one in the console. Hidden unless the visibility
// list enables it. Held by a shared_ptr (the overlay makes it so); its controls reach it weakly. Main thread.
class ConsoleLogReplayFoldout : public ITesterGUIFoldout, public std::enable_shared_from_this<ConsoleLogReplayFoldout> {
public:
    static constexpr const char* RecordAllButtonLabel = "Save current and record";
    static constexpr const char* RecordButtonLabel = "Record from now on";
    static constexpr const char* StopButtonLabel = "Stop and back to live";
    static constexpr const char* StartedWritingLog = "Started writing log";
    static constexpr const char* LogMarkerButtonLabel = "Log a marker";

    std::string Name() const override { return "Console Log Files"; }
    void FillContent(IElementFactory& factory) override;

    std::weak_ptr<::Engine::UI::FoldoutElement> foldout;
    std::weak_ptr<TesterGUIService> service;

private:
    void StartRecording(bool previous);
    void StopRecording();
    void AddLogFileList(IElementFactory& factory);
    std::shared_ptr<OutputPanel> Console() const;

    std::shared_ptr<::Engine::UI::ButtonElement> recordAllButton_;
    std::shared_ptr<::Engine::UI::ButtonElement> recordButton_;
    std::shared_ptr<::Engine::UI::ButtonElement> stopButton_;
    std::shared_ptr<::Engine::UI::ButtonElement> markerButton_;
    std::shared_ptr<::Engine::UI::ButtonElement> liveButton_;
};

}  // namespace Vantorin::TesterGUI
