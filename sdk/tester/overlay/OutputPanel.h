#pragma once

#include "platform/core/Debug.h"
#include "platform/core/Event.h"
#include "platform/ui/ScrollView.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/tester/overlay/ConsoleMessage.h"
#include "sdk/tester/overlay/ConsoleMessageFilter.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Engine {
class IEngineBehaviourHostService;
}

namespace Vantorin::TesterGUI {

class ConsoleFoldout;
class TesterGUIService;

// How the console draws its lines; changed by the console panel, not stored.
struct ConsoleLineHandlerConfiguration {
    std::shared_ptr<ConsoleConfiguration> settings;  // source of the colour filters
    bool enableColorFiltering = false;
    bool lineNumbers = false;
    bool caseInsensitive = false;
    bool invertFilter = false;
    std::int32_t maxMessageLen = 300;  // negative: whole texts
    bool useMessageZoom = false;
    std::int32_t zoomStart = 20;
    std::int32_t zoomLength = 200;
};

// Turns one message of the list shown into one line.
class ConsoleLineHandler {
public:
    explicit ConsoleLineHandler(std::shared_ptr<ConsoleLineHandlerConfiguration> settings)
        : settings(std::move(settings)) {}

    void SetBuffer(const MessageList* list) { buffer = list; }
    const MessageList* Buffer() const { return buffer; }
    std::shared_ptr<::Engine::UI::VisualElement> MakeItem() const;
    void BindItem(::Engine::UI::VisualElement& item, int index) const;

    // The text and the colour a message's line gets under the current settings.
    std::string LineText(const ConsoleMessage& record) const;
    ::Engine::Color LineColor(const ConsoleMessage& record) const;

private:
    std::shared_ptr<ConsoleLineHandlerConfiguration> settings;
    const MessageList* buffer = nullptr;
};

// The overlay's log console: keeps every message the engine logs on the main thread in bounded lists,
// shows them newest last, filtered by text and coloured by type or colour filters, and can record them
// to a file or show a recorded file instead of the live feed. Made by the overlay service, which holds
// it in a shared_ptr; its handlers hold it weakly, and destroying it unhooks it from the log. Main thread.
class OutputPanel : public Elements::IGetVisualElement, public std::enable_shared_from_this<OutputPanel> {
public:
    explicit OutputPanel(IElementFactory& factory);
    ~OutputPanel() override;
    OutputPanel(const OutputPanel&) = delete;
    OutputPanel& operator=(const OutputPanel&) = delete;

    // Wires the top bar, hooks the log and the per-frame step (unless the overlay is switched off) and the
    // service's visibility. Run right after construction, on a panel held by a shared_ptr.
    void Setup();
    void Teardown();

    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() override { return content; }
    bool IsVisible() const;
    void SetIsVisible(bool visible);
    bool autoScroll = true;
    std::shared_ptr<TesterGUIService> Service();
    void SetConsoleContainer(std::shared_ptr<::Engine::UI::VisualElement> element) { container = element; }
    void SetConsoleFoldout(std::weak_ptr<ConsoleFoldout> foldout) { consoleFoldout = std::move(foldout); }

    // Redraw at the next frame, or at once.
    void Refresh() { refreshRequested = true; }
    void RefreshItems();
    void Clear();
    // Drops the older half when there are at least 30 messages.
    bool ClearHalf();
    void CopyToClipboard();
    void SetFilters(std::vector<std::string> filters, bool inverted);
    // The red frame that tells a filtered list.
    void SetFrameVisible(bool visible);
    void DisplayStatusViaService(const std::string& message);
    void OnVisibilityChanged(bool visible) { isVisible = visible; }

    // ---- recording and replay ----
    // previous: the messages held now go into the file first.
    void StartRecordingLog(bool previous);
    void StopRecordingLog();
    // Closes an open recording with its last line; run when the app quits.
    void Finish();
    // Shows a recorded file instead of the live feed.
    void OpenFile(const std::string& path);
    void StartLiveFeed();

    ConsoleLineHandlerConfiguration& LineConfig() { return *lineConfig; }
    const std::shared_ptr<ConsoleLineHandlerConfiguration>& SharedLineConfig() const { return lineConfig; }
    const MessageList& AllMessages() const { return allMessages; }
    const MessageList& FilteredMessages() const { return filteredMessages; }
    const MessageList& FileMessages() const { return fileMessages; }
    // The list shown now.
    const MessageList* Shown() const { return lineHandler.Buffer(); }
    bool LiveFeed() const { return liveFeed; }
    bool FiltersEnabled() const { return filtersEnabled; }
    bool IsRecording() const { return logWriter != nullptr; }
    ::Engine::UI::ListViewElement& ListView() { return *listView; }
    // Redraws of the list so far, for diagnostics and tests.
    int RedrawCount() const { return redraws_; }

private:
    void OnLogMessage(const std::string& message, const std::string& stackTrace, ::Engine::LogMessageType type);
    void OnFrame();
    void ShowSource(const MessageList& source);
    void Rebuild(MessageList& filtered, const MessageList& source);
    void BuildTopBar(IElementFactory& factory);
    void GetConsoleTop();
    void WriteLine(const std::string& text);

    std::shared_ptr<Configuration::TesterGUIConfigNode> node_;
    std::shared_ptr<ConsoleLineHandlerConfiguration> lineConfig;
    ConsoleLineHandler lineHandler;
    ConsoleMessageFilter filter;
    MessageList allMessages;
    MessageList filteredMessages;
    MessageList fileMessages{0, 0};
    MessageList filteredFileMessages{0, 0};

    std::weak_ptr<ConsoleFoldout> consoleFoldout;
    std::shared_ptr<::Engine::UI::VisualElement> content;
    std::shared_ptr<::Engine::UI::ListViewElement> listView;
    std::shared_ptr<::Engine::UI::ToggleElement> autoScrollElement_;
    std::shared_ptr<::Engine::UI::ButtonElement> moreButton_;
    std::shared_ptr<::Engine::UI::ButtonElement> clearButton;
    bool controlsWired_ = false;
    std::weak_ptr<::Engine::UI::VisualElement> container;
    std::weak_ptr<TesterGUIService> service;
    std::weak_ptr<Vantorin::Engine::IEngineBehaviourHostService> host_;

    std::unique_ptr<std::ofstream> logWriter;
    bool quitHooked_ = false;

    bool liveFeed = true;
    bool filtersEnabled = false;
    bool refreshRequested = false;
    bool scrollNeeded = false;
    bool isVisible = true;
    std::int32_t messageSequenceNumber = 0;
    int redraws_ = 0;

    ::Engine::EventToken logToken_ = 0;
    ::Engine::EventToken frameToken_ = 0;
    ::Engine::EventToken visibilityToken_ = 0;
};

}  // namespace Vantorin::TesterGUI
