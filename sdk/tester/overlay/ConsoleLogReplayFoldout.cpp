/*
 * Fills the panel that records the console to files and replays them. FillContent looks up the
 * overlay service, creates the buttons and then lists the log files; after that the clicks drive
 * the work. Recording, replay and the return to live go through Console() to the output panel, and
 * this class itself just tracks which buttons are enabled. FillContent has to run before
 * StartRecording and StopRecording, since both use the stored buttons without a null check.
 */
#include "sdk/tester/overlay/ConsoleLogReplayFoldout.h"

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/DateTime.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <filesystem>
#include <vector>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using namespace ElementFactoryExtensions;
using Styles::UIStyles;

namespace {
// Every "*.log" below the folder, in the file system's order; an unreadable folder lists nothing.
std::vector<std::filesystem::path> FindLogFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    // The walk reports failures through this code instead of throwing; a failing step ends the
    // loop and keeps what was found so far.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The match is exact, so "a.LOG" and a folder called "x.log" are both left out.
        if (it->is_regular_file(error) && it->path().extension() == ".log") found.push_back(it->path());
    }
    return found;
}
}  // namespace

std::shared_ptr<OutputPanel> ConsoleLogReplayFoldout::Console() const {
    const auto overlay = service.lock();
    return overlay ? overlay->Console() : nullptr;
}

void ConsoleLogReplayFoldout::FillContent(IElementFactory& factory) {
    foldout = factory.Foldout();
    if (!factory.Foldout()) return;
    service = Core::GetService<TesterGUIService>();
    // The panel owns the buttons, so a shared pointer inside their handlers would form a cycle
    // that keeps both alive.
    const std::weak_ptr<ConsoleLogReplayFoldout> weak = weak_from_this();

    AddLabel(factory, "Record control");
    recordAllButton_ = AddButton(factory, RecordAllButtonLabel, [weak] {
        if (auto self = weak.lock()) self->StartRecording(true);
    });
    recordAllButton_->AddToClassList(UIStyles::confirmButton);
    recordButton_ = AddButton(factory, RecordButtonLabel, [weak] {
        if (auto self = weak.lock()) self->StartRecording(false);
    });
    recordButton_->AddToClassList(UIStyles::confirmButton);
    stopButton_ = AddButton(factory, StopButtonLabel, [weak] {
        if (auto self = weak.lock()) self->StopRecording();
    });
    // The marker is an ordinary log message and needs nothing from the panel, so its handler
    // captures nothing.
    markerButton_ = AddButton(factory, LogMarkerButtonLabel, [] {
        const std::string now = ::Engine::DateTime::Now().ToString("G", ::Engine::CultureInfo::CurrentCulture());
        ::Engine::Debug::Log("[Manual log marker placed] " + now);
    });
    liveButton_ = AddButton(factory, "Switch to live console", [weak] {
        if (auto self = weak.lock())
            if (auto console = self->Console()) console->StartLiveFeed();
    });
    liveButton_->AddToClassList(UIStyles::cancelButton);
    // A fresh panel offers just the two record buttons; the live button waits until a file is
    // picked from the list.
    stopButton_->SetEnabled(false);
    markerButton_->SetEnabled(false);
    liveButton_->SetEnabled(false);

    AddLogFileList(factory);
}

void ConsoleLogReplayFoldout::StartRecording(bool previous) {
    recordAllButton_->SetEnabled(false);
    recordButton_->SetEnabled(false);
    stopButton_->SetEnabled(true);
    markerButton_->SetEnabled(true);
    // Recording starts before the message is logged, so that "Started writing log" lands in the
    // new file, after any saved history.
    if (auto console = Console()) console->StartRecordingLog(previous);
    ::Engine::Debug::Log(StartedWritingLog);
}

void ConsoleLogReplayFoldout::StopRecording() {
    if (auto console = Console()) {
        console->StopRecordingLog();
        // The live feed comes second, so its status text is the one left standing.
        console->StartLiveFeed();
    }
    recordAllButton_->SetEnabled(true);
    recordButton_->SetEnabled(true);
    stopButton_->SetEnabled(false);
    markerButton_->SetEnabled(false);
}

void ConsoleLogReplayFoldout::AddLogFileList(IElementFactory& factory) {
    const auto files = AddSubFactory(factory, "Log files");
    files->Clear();
    const std::string folder = ::Engine::Application::persistentDataPath();
    const auto found = FindLogFiles(folder);
    const std::weak_ptr<ConsoleLogReplayFoldout> weak = weak_from_this();
    for (const auto& path : found) {
        const std::string name = path.filename().string();
        const std::string fullPath = path.string();
        // The path is captured by value, as the loop's strings are gone by the time of a click.
        auto button = AddButton(*files, name, [weak, fullPath] {
            const auto self = weak.lock();
            if (!self) return;
            if (auto console = self->Console()) {
                console->DisplayStatusViaService("Loading " + fullPath);
                console->OpenFile(fullPath);
            }
            self->liveButton_->SetEnabled(true);
        });
        // A name such as "Log 24-03-05 14-07-09.log" has 25 bytes and so gets the smaller font.
        button->style.fontSize = name.size() > 20 ? 9.0f : 11.0f;
        button->style.margin[UI::StyleRecord::Left] = -30;
    }
    AddLabel(*files, "Found " + std::to_string(found.size()) + " *.log files in " + folder);
    files->SetIsExpanded(found.size() < 10);
}

}  // namespace Vantorin::TesterGUI
