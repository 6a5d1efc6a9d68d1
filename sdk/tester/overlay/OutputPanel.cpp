/*
 * Turns engine log messages into numbered records, keeps them in lists and draws whichever list
 * the line handler points at. A message goes from the log hook into the full list and, when
 * filtering is on and accepts it, into the filtered one; it raises flags there, and the per-frame
 * step does the drawing, once for however many messages came in between. Filtering, opening a file
 * and going back to live all end in ShowSource, which swaps the list behind the rows. Setup needs
 * a panel already owned by a shared_ptr, because its handlers hold weak references, and Teardown
 * removes the log, frame and visibility hooks by their tokens.
 */
#include "sdk/tester/overlay/OutputPanel.h"

#include "platform/core/Application.h"
#include "platform/core/Clipboard.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Utf8.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/overlay/ConsoleFoldout.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <filesystem>
#include <sstream>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;
using Styles::UIStyles;

namespace {

// Byte offset of the character at `chars`, counting code points (the end when the text is shorter).
std::size_t OffsetOfChar(const std::string& text, std::size_t chars) {
    // Next moves pos past one whole code point, so a cut at the result does not split a multi-byte
    // character: for "aéb" and 2 characters the answer is byte 3.
    std::size_t pos = 0;
    for (std::size_t i = 0; i < chars && pos < text.size(); ++i) ::Engine::Utf8::Next(text, pos);
    return pos;
}

// Walks the whole text, as UTF-8 bytes say nothing direct about characters: "aéb" is 4 bytes but
// counts 3. The length limits of the line settings are in these units.
std::size_t CharCount(const std::string& text) {
    std::size_t pos = 0, count = 0;
    while (pos < text.size()) {
        ::Engine::Utf8::Next(text, pos);
        ++count;
    }
    return count;
}

// Follows the culture in force at the call, so the same filter text may lower differently on
// another device.
std::string LowerInCurrentCulture(const std::string& text) {
    return ::Engine::CultureInfo::CurrentCulture().TextInfo().ToLower(text);
}

// Does not return null: without a configuration, or without this node in it, the caller gets a
// default node. The panel's constructor relies on that when it reads the buffer sizes.
std::shared_ptr<Configuration::TesterGUIConfigNode> ReadNode() {
    std::shared_ptr<Configuration::TesterGUIConfigNode> found;
    if (auto config = Core::Config())
        found =
            config->GetConfigNode<Configuration::TesterGUIConfigNode>(Configuration::TesterGUIConfigNode::ConfigKey);
    return found ? found : std::make_shared<Configuration::TesterGUIConfigNode>();
}

// The lines of a text file: "\r\n", "\n" and "\r" all end a line; a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so this is what makes the next line
            // start empty.
            current.clear();
            // Steps over the second half of a "\r\n" pair, so "a\r\nb" gives two lines and not an
            // empty third between them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    // Text after the last break is a line as well. Empty lines before it are kept: "a\n\n" gives
    // "a" and one empty line.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

}  // namespace

// ---- lines ----

std::shared_ptr<UI::VisualElement> ConsoleLineHandler::MakeItem() const {
    auto label = std::make_shared<UI::Label>();
    label->AddToClassList(UIStyles::consoleLine);
    return label;
}

std::string ConsoleLineHandler::LineText(const ConsoleMessage& record) const {
    const std::string& text = record.message;
    std::string line;
    // Zoom wins over the length limit: while it is on, maxMessageLen is not looked at.
    if (settings->useMessageZoom) {
        const std::size_t length = CharCount(text);
        // The lower bound is applied before the cast, as a negative number turned into size_t
        // would be huge and land at the text's end. With a start of 20 and a length of 200, a text
        // of 50 characters shows characters 20 to 49, and one of 10 shows empty brackets.
        const std::size_t start =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(settings->zoomStart, 0)), length);
        // The subtraction cannot wrap below zero, because start is capped at length above.
        const std::size_t count =
            std::min<std::size_t>(length - start, static_cast<std::size_t>(std::max(settings->zoomLength, 0)));
        // substr counts bytes, so both ends are converted from characters first.
        const std::size_t from = OffsetOfChar(text, start);
        const std::size_t to = OffsetOfChar(text, start + count);
        line = "\u3016  " + text.substr(from, to - from) + " \u3017";
    } else if (settings->maxMessageLen >= 0 && CharCount(text) > static_cast<std::size_t>(settings->maxMessageLen)) {
        // With a limit of 300, a text of 301 characters is cut and marked, while one of exactly
        // 300 stays whole.
        line = text.substr(0, OffsetOfChar(text, static_cast<std::size_t>(settings->maxMessageLen))) + " (log trimmed)";
    } else {
        line = text;
    }
    // Added after the cut, so the number takes nothing from the length limit.
    if (settings->lineNumbers) line = std::to_string(record.sequenceNumber) + " " + line;
    return line;
}

::Engine::Color ConsoleLineHandler::LineColor(const ConsoleMessage& record) const {
    // Colour filters replace the type colours altogether: with them on, even an exception gets its
    // colour from the filters. Without a settings object the type decides after all.
    if (settings->enableColorFiltering && settings->settings)
        return ColorForLine(record.message, settings->settings->colorFilters, settings->caseInsensitive);
    switch (record.type) {
        case ::Engine::LogMessageType::Exception: return UIStyles::exceptionColor;
        case ::Engine::LogMessageType::Warning: return UIStyles::warningColor;
        case ::Engine::LogMessageType::Error: return UIStyles::errorColor;
        default: return UIStyles::normalColor;
    }
}

// The list view learns a new item count at a refresh, while Clear empties the buffer at once, so
// an index past the end can be asked for in between. It is logged and the row keeps what it had.
void ConsoleLineHandler::BindItem(UI::VisualElement& item, int index) const {
    const int count = buffer ? buffer->Count() : 0;
    if (index < 0 || index >= count) {
        Log::ErrorFormat("requested index {0} is larger than {1}", index, count);
        return;
    }
    auto* label = dynamic_cast<UI::Label*>(&item);
    if (!label) return;
    const ConsoleMessage& record = *(*buffer)[index];
    label->text = LineText(record);
    label->style.color = LineColor(record);
}

// ---- construction and hooks ----

OutputPanel::OutputPanel(IElementFactory& factory)
    : node_(ReadNode()),
      lineConfig(std::make_shared<ConsoleLineHandlerConfiguration>()),
      lineHandler(lineConfig),
      allMessages(node_->console.bufferLength, node_->console.bufferRemoveChunk),
      filteredMessages(node_->console.bufferLength, node_->console.bufferRemoveChunk),
      content(std::make_shared<UI::VisualElement>()) {
    // An aliasing pointer: it points at the console section but shares ownership of the whole
    // node, so the section lives as long as the line settings refer to it.
    lineConfig->settings = std::shared_ptr<ConsoleConfiguration>(node_, &node_->console);
    // A copy, so a limit changed later in the line settings leaves the node's value alone.
    lineConfig->maxMessageLen = node_->console.maxMessageLen;
    BuildTopBar(factory);

    listView = std::make_shared<UI::ListViewElement>();
    listView->AddToClassList(UIStyles::outputPanel);
    listView->style.height = UI::Length::Percent(100);
    listView->style.flexGrow = 1;
    const ConsoleLineHandler* handler = &lineHandler;  // the list lives inside this panel's content
    listView->makeItem = [handler] { return handler->MakeItem(); };
    listView->bindItem = [handler](UI::VisualElement& row, int index) { handler->BindItem(row, index); };
    content->Add(listView);
    // Comes after the list is built, since ShowSource writes the item count to it.
    ShowSource(allMessages);
}

OutputPanel::~OutputPanel() {
    // The handlers' weak pointers no longer lock at this point, so none of them can reach the
    // half-destroyed panel; this removes the subscriptions themselves.
    Teardown();
    // Closes without the last line that Finish writes, so that line in a file tells of an orderly
    // quit.
    if (logWriter) logWriter->close();
}

// The controls are made without callbacks and wired in Setup, because weak_from_this is still
// empty while the constructor runs.
void OutputPanel::BuildTopBar(IElementFactory& factory) {
    auto bar = std::make_shared<UI::VisualElement>();
    bar->style.height = UI::Length::Pixels(40);
    bar->style.overflowHidden = true;
    bar->style.flexDirection = UI::FlexDirection::Row;
    // Offsets count from the right edge: Clear covers 2 to 52 and More 54 to 104, which keeps them
    // 2 pixels apart whatever the width of the bar.
    const auto place = [](UI::VisualElement& element, float right, float width) {
        element.style.position = UI::Position::Absolute;
        element.style.offset[UI::StyleRecord::Right] = UI::Length::Pixels(right);
        element.style.width = UI::Length::Pixels(width);
    };
    // The toggle is optional. Without it autoScrollElement_ stays null, which Setup checks, and
    // autoScroll keeps its default of true.
    if (node_->displayConfiguration.showAutoScrollOnMain) {
        auto autoScrollToggle = factory.GetToggle("Auto Scroll", true, nullptr);
        place(*autoScrollToggle, 93.6f, 180);
        autoScrollToggle->style.margin[UI::StyleRecord::Top] = 2;
        for (auto& side : autoScrollToggle->style.padding) side = 2;
        autoScrollToggle->style.opacity = 0.7f;
        autoScrollToggle->style.backgroundColor = ::Engine::Color{0, 0, 0, 0.4f};
        autoScrollToggle->style.scale = 0.7f;
        autoScrollElement_ = autoScrollToggle;
        bar->Add(autoScrollToggle);
    }
    auto more = factory.GetButton("More", nullptr);
    place(*more, 54, 50);
    more->AddToClassList(UIStyles::valueCopyClass);
    moreButton_ = more;
    bar->Add(more);
    auto clear = factory.GetButton("Clear", nullptr);
    place(*clear, 2, 50);
    clear->AddToClassList(UIStyles::valueCopyClass);
    clearButton = clear;
    bar->Add(clear);
    content->Add(bar);
}

void OutputPanel::Setup() {
    std::weak_ptr<OutputPanel> weak = weak_from_this();
    // Teardown leaves the controls connected, so they are wired once for the panel's life. The
    // other hooks are guarded by their tokens, which Teardown zeroes, so a later Setup can add
    // them again.
    if (!controlsWired_) {
        controlsWired_ = true;
        if (autoScrollElement_)
            autoScrollElement_->valueChanged.Add([weak](const UI::ValueChange<bool>& change) {
                if (auto self = weak.lock()) self->autoScroll = change.newValue;
            });
        moreButton_->clicked.Add([weak] {
            if (auto self = weak.lock()) self->GetConsoleTop();
        });
        clearButton->clicked.Add([weak] {
            if (auto self = weak.lock()) self->Clear();
        });
    }

    // With the overlay switched off the panel neither collects messages nor redraws by itself; the
    // controls and the visibility hook are connected all the same.
    if (!node_->generalConfiguration.disableTesterGUI) {
        if (!logToken_)
            logToken_ = ::Engine::Debug::messageLogged().Add(
                [weak](const std::string& message, const std::string& stackTrace, ::Engine::LogMessageType type) {
                    if (auto self = weak.lock()) self->OnLogMessage(message, stackTrace, type);
                });
        auto hostService = Core::GetService<Vantorin::Engine::IEngineBehaviourHostService>();
        if (hostService && !frameToken_) {
            // A failure here leaves frameToken_ at zero: messages are still collected, and a later
            // Setup tries again.
            try {
                frameToken_ = hostService->Update().Add([weak] {
                    if (auto self = weak.lock()) self->OnFrame();
                });
                // Remembered once the subscription has succeeded, so Teardown removes the token
                // from the host that issued it.
                host_ = hostService;
            } catch (const std::exception& error) {
                Log::Error(std::string("[TesterGUI] The console cannot redraw without the per-frame host: ") +
                           error.what());
            }
        }
    }

    // When no overlay is found, the token stays zero and isVisible keeps its default of true.
    if (auto overlay = Core::GetService<TesterGUIService>(); overlay && !visibilityToken_) {
        service = overlay;
        visibilityToken_ = overlay->OnVisibilityChanged().Add([weak](bool visible) {
            if (auto self = weak.lock()) self->OnVisibilityChanged(visible);
        });
    }
}

// Runs from the destructor too, so it may come a second time, with the tokens already at zero.
void OutputPanel::Teardown() {
    ::Engine::Debug::messageLogged().Remove(logToken_);
    logToken_ = 0;
    if (auto hostService = host_.lock()) {
        try {
            hostService->Update().Remove(frameToken_);
        } catch (const std::exception&) {
            // the host already stopped, and its event with it
        }
    }
    frameToken_ = 0;
    if (auto overlay = service.lock()) overlay->OnVisibilityChanged().Remove(visibilityToken_);
    visibilityToken_ = 0;
}

// Looks the overlay up again when the cached pointer has expired. The result can be null, so
// callers check it.
std::shared_ptr<TesterGUIService> OutputPanel::Service() {
    auto cached = service.lock();
    if (!cached) {
        cached = Core::GetService<TesterGUIService>();
        service = cached;
    }
    return cached;
}

// Reads the container's style, not the isVisible flag; with no container set, or one already gone,
// the answer is true.
bool OutputPanel::IsVisible() const {
    const auto shown = container.lock();
    return !shown || shown->style.display != UI::DisplayStyle::None;
}

void OutputPanel::SetIsVisible(bool visible) {
    // OnFrame checks this flag, so hiding the console also pauses its redraws.
    isVisible = visible;
    if (auto shown = container.lock()) shown->style.display = visible ? UI::DisplayStyle::Flex : UI::DisplayStyle::None;
}

void OutputPanel::DisplayStatusViaService(const std::string& message) {
    // Without an overlay the message is dropped silently.
    if (auto overlay = Service()) overlay->DisplayStatus(message);
}

// ---- messages ----

void OutputPanel::OnLogMessage(const std::string& message, const std::string& stackTrace,
                               ::Engine::LogMessageType type) {
    auto record = std::make_shared<ConsoleMessage>(message, stackTrace, type);
    // Numbers start at 1 and run on through Clear, so a line keeps its number when older ones are
    // dropped.
    record->sequenceNumber = ++messageSequenceNumber;
    allMessages.Add(record);
    // Both lists share one record, so a filtered line shows the same number as in the full list.
    if (filtersEnabled && filter.ShouldDisplayMessage(record->message)) filteredMessages.Add(record);
    // While a file is on show the message is stored but asks for no redraw, as the rows do not
    // show it.
    if (liveFeed) refreshRequested = true;
    if (autoScroll) scrollNeeded = true;
    // Only the text goes to the file: an exception's stack trace is kept out of the live recording.
    if (logWriter) WriteLine(message);
}

void OutputPanel::OnFrame() {
    // Leaves both flags as they are, so what came in while hidden is drawn at the first frame
    // after showing.
    if (!isVisible) return;
    if (scrollNeeded && autoScroll && refreshRequested && Shown() && Shown()->Count() > 0)
        listView->ScrollToItem(Shown()->Count() - 1);
    // The request is used up even if no scroll took place, so it cannot cause a jump in a later
    // frame.
    scrollNeeded = false;
    if (refreshRequested) {
        // Lowered before the redraw: a message logged while rows are being bound, as BindItem can
        // do, then asks for the next frame's redraw.
        refreshRequested = false;
        RefreshItems();
    }
}

void OutputPanel::RefreshItems() {
    ++redraws_;
    listView->SetItemCount(static_cast<std::size_t>(Shown() ? Shown()->Count() : 0));
    listView->RefreshItems();
}

void OutputPanel::ShowSource(const MessageList& source) {
    // The handler keeps a bare pointer, so the list must outlive its time on show; the callers
    // pass the panel's own members.
    lineHandler.SetBuffer(&source);
    listView->SetItemCount(static_cast<std::size_t>(source.Count()));
    refreshRequested = true;
}

// The filter must already hold its new settings, ignoreCase included, since each record is judged
// by them here.
void OutputPanel::Rebuild(MessageList& filtered, const MessageList& source) {
    filtered.Clear();
    for (const auto& record : source)
        if (filter.ShouldDisplayMessage(record->message)) filtered.Add(record);
}

void OutputPanel::Clear() {
    allMessages.Clear();
    filteredMessages.Clear();
    refreshRequested = true;
}

bool OutputPanel::ClearHalf() {
    const int count = allMessages.Count();
    if (count < 30) return false;
    // The half is rounded down: of 31 messages the first 15 go and 16 stay.
    allMessages.RemoveFirst(count / 2);
    refreshRequested = true;
    return true;
}

void OutputPanel::CopyToClipboard() {
    std::string text;
    // Gathered before the log call below, whose own line comes back through the log hook and joins
    // this list. The full live list is taken, whatever filter or file is on show.
    for (const auto& record : allMessages) text += record->message + "\n\n";
    ::Engine::Debug::Log("copied " + std::to_string(allMessages.Count()));
    ::Engine::Clipboard::SetText(text);
}

void OutputPanel::SetFilters(std::vector<std::string> filters, bool inverted) {
    // With case ignored, empty entries drop out as well, so a list of nothing but empty strings
    // switches filtering off.
    if (lineConfig->caseInsensitive) {
        std::vector<std::string> lowered;
        for (const std::string& entry : filters)
            if (!entry.empty()) lowered.push_back(LowerInCurrentCulture(entry));
        filters = std::move(lowered);
    }
    filter.SetFilters(filters, inverted);
    filtersEnabled = !filters.empty();
    // Must be set before Rebuild, which asks the filter about the stored messages.
    filter.ignoreCase = lineConfig->caseInsensitive;
    if (!filtersEnabled) {
        DisplayStatusViaService("Filters disabled. ");
        ShowSource(liveFeed ? allMessages : fileMessages);
        return;
    }
    MessageList& filtered = liveFeed ? filteredMessages : filteredFileMessages;
    Rebuild(filtered, liveFeed ? allMessages : fileMessages);
    ShowSource(filtered);
    std::string joined;
    for (std::size_t i = 0; i < filters.size(); ++i) joined += (i ? ", " : "") + filters[i];
    DisplayStatusViaService(
        ::Engine::Format("Filtered {0} vs {1} ({2})", filteredMessages.Count(), allMessages.Count(), joined));
}

void OutputPanel::SetFrameVisible(bool visible) {
    const ::Engine::Color frame{7, 0, 0, 7};
    for (auto& side : listView->style.borderColor) side = frame;
    // The width alone shows or hides the frame; the colour is written either way.
    for (auto& side : listView->style.borderWidth) side = visible ? 2.0f : 0.0f;
    listView->style.margin[UI::StyleRecord::Top] = 2;
}

void OutputPanel::GetConsoleTop() {
    try {
        auto panel = consoleFoldout.lock();
        auto section = panel ? panel->foldout.lock() : nullptr;
        // Thrown to reach the handler below, so a missing panel and a failing scroll end in the
        // same logged error.
        if (!section) throw std::logic_error("the console panel was never built");
        section->SetValue(!section->value());
        // Climbs to the nearest enclosing scroll view and stops there; views further out keep
        // their position.
        for (auto* parent = section->Parent(); parent; parent = parent->Parent())
            if (auto* scroll = dynamic_cast<UI::ScrollViewElement*>(parent)) {
                scroll->ScrollTo(*section);
                break;
            }
        listView->ScrollToItem(0);
    } catch (const std::exception& error) {
        Log::Error(std::string("[TesterGUI:GetConsoleTop] Console Foldout not enabled? Exception ") + error.what());
    }
}

// ---- recording and replay ----

void OutputPanel::WriteLine(const std::string& text) {
    // A failed stream is passed over quietly: an error logged from here would come back through
    // the log hook and call this again.
    if (!logWriter || !logWriter->good()) return;
    *logWriter << text << '\n';
    // Flushed line by line, so what was written before a crash of the app is in the file.
    logWriter->flush();
}

void OutputPanel::StartRecordingLog(bool previous) {
    if (logWriter) {
        DisplayStatusViaService("Already in record");
        return;
    }
    // The time is written with dashes because Windows refuses colons in file names.
    const std::string stamp = ::Engine::DateTime::Now().ToString("yy-MM-dd HH-mm-ss");
    const std::string path =
        ::Engine::Application::persistentDataPath() + "/" + (previous ? "Log " : "Partial ") + stamp + ".log";
    auto writer = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!writer->is_open()) {
        Log::Error("[TesterGUI] Could not open the log file " + path + " for writing.");
        DisplayStatusViaService("Could not write " + path);
        return;
    }
    // Set once the file is open, as a writer that is not null means a running recording to the
    // rest of the panel.
    logWriter = std::move(writer);
    if (!quitHooked_) {
        // One hook serves every recording of the run: Finish closes whichever file is open at the quit.
        quitHooked_ = true;
        std::weak_ptr<OutputPanel> weak = weak_from_this();
        TesterGUIDocumentHandler::Instance().onApplicationQuitEvent.Add([weak] {
            if (auto self = weak.lock()) self->Finish();
        });
    }
    int written = 0;
    // The writer is already in place, so old and new messages take the same path. WriteLine logs
    // nothing, so the list does not change under this loop.
    if (previous)
        for (const auto& record : allMessages) {
            WriteLine(record->message);
            ++written;
        }
    DisplayStatusViaService(::Engine::Format("Wrote {0} messages to {1}, will carry on writing", written, path));
}

void OutputPanel::StopRecordingLog() {
    if (!logWriter) {
        DisplayStatusViaService("Was stopped already.");
        return;
    }
    logWriter->close();
    // An empty pointer is what lets the next recording start.
    logWriter.reset();
    DisplayStatusViaService("Stopped recording log.");
}

void OutputPanel::Finish() {
    // The quit hook outlives a single recording, so this may run with nothing open.
    if (!logWriter) return;
    WriteLine("Log closed normally");
    logWriter->close();
    logWriter.reset();
}

void OutputPanel::OpenFile(const std::string& path) {
    // With an error code given, a path that cannot be examined counts as not found instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        Log::Error("File not found: " + path);
        return;
    }
    Log::Info("Opening file: " + path);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // Catches a failed open, which sets the fail bit without the end-of-file bit. An empty file
    // passes and gives no lines.
    if (!file.good() && !file.eof()) {
        Log::Error("[TesterGUI] Could not read the log file " + path);
        return;
    }
    // Cleared after the new text has been read, so a failed open leaves the view as it was.
    fileMessages.Clear();
    for (const auto& record : MessageList(SplitLines(text.str()))) fileMessages.Add(record);
    if (filtersEnabled) {
        Rebuild(filteredFileMessages, fileMessages);
        ShowSource(filteredFileMessages);
    } else {
        ShowSource(fileMessages);
    }
    liveFeed = false;
}

void OutputPanel::StartLiveFeed() {
    liveFeed = true;
    // Messages that arrived while a file was on show went into the live lists already, so nothing
    // is fetched here.
    ShowSource(filtersEnabled ? filteredMessages : allMessages);
    DisplayStatusViaService("Live feed started");
}

}  // namespace Vantorin::TesterGUI
