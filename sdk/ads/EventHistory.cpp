/*
 * Collects texts on the main thread and redraws a foldout from them after each one. AddToHistory
 * brings a text to the main thread, Append stores and trims, and Rebuild draws the whole panel
 * again from the lists and counters. GetVisualElement attaches the panel, and history gathered
 * before that is drawn at once.
 */
#include "sdk/ads/EventHistory.h"

#include "platform/runtime/DateTime.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <cctype>
#include <exception>
#include <utility>

namespace Vantorin::Advertisements::Selectors::Patterns {

namespace {

// Each capital counts by itself, so "SDKEvent" becomes "S D K Event". The cast is needed because
// isupper is undefined for negative char values.
std::string SpacedBeforeCapitals(const std::string& name) {
    std::string spaced;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) spaced += ' ';
        spaced += name[i];
    }
    return spaced;
}

}  // namespace

// The second initializer reads this->name because the parameter has already been moved from; this
// relies on name being declared before formattedName.
EventHistory::EventHistory(std::string name, Title title)
    : name(std::move(name)), formattedName(title == Title::Spaced ? SpacedBeforeCapitals(this->name) : this->name) {}

void EventHistory::AddToHistory(const std::string& text) {
    if (Utility::ThreadUtility::IsMainThread()) {
        Append(text);
        return;
    }
    // The text is captured by copy, as the caller's string may be gone when the main thread gets
    // to it. The time stamp is taken in Append, so it tells when the text was stored, not when it
    // was handed over.
    const std::weak_ptr<EventHistory> weak = weak_from_this();
    Utility::ThreadUtility::ExecuteOnMainThread([weak, text] {
        if (const auto history = weak.lock()) history->Append(text);
    });
}

void EventHistory::Append(const std::string& text) {
    try {
        eventHistory.push_back(text);
        timeStamps.push_back(::Engine::DateTime::Now().Ticks());
        ++totalEvents;
        // Both lists are trimmed together because Rebuild pairs them by index. The 21st text drops
        // the oldest, leaving 20 entries, entriesRemoved at 1 and totalEvents at 21.
        while (eventHistory.size() > static_cast<std::size_t>(HistoryLength)) {
            eventHistory.erase(eventHistory.begin());
            timeStamps.erase(timeStamps.begin());
            ++entriesRemoved;
        }
        Rebuild();
    } catch (const std::exception& error) {
        Log::ErrorFormat("Error adding event {0} to history: {1}", text, std::string(error.what()));
    }
}

std::shared_ptr<::Engine::UI::FoldoutElement> EventHistory::GetVisualElement(TesterGUI::IElementFactory& factory) {
    auto foldout = factory.GetSubFoldout(name);
    // Only a weak reference is kept, so the caller decides how long the panel lives. A later call
    // replaces it, and the earlier foldout is no longer redrawn.
    contentsFoldout = foldout;
    elementFactory = factory.GetFactory(foldout);
    Rebuild();
    return foldout;
}

void EventHistory::Rebuild() {
    const auto foldout = contentsFoldout.lock();
    // With no panel attached, or after it has gone, texts are still stored and only the drawing is
    // skipped.
    if (!foldout || !elementFactory) return;
    std::string title = formattedName + " Event Log";
    if (totalEvents > 0) title += " (" + std::to_string(totalEvents) + ")";
    elementFactory->SetText(title);
    elementFactory->Clear();
    if (entriesRemoved > 0)
        elementFactory->Add(
            elementFactory->GetLabel("(" + std::to_string(entriesRemoved) + " earlier entries removed)"));
    if (eventHistory.empty()) elementFactory->Add(elementFactory->GetLabel("Nothing logged yet."));
    for (std::size_t i = 0; i < eventHistory.size(); ++i) {
        const std::string time =
            ::Engine::DateTime(timeStamps[i], ::Engine::DateTimeKind::Local).ToString("yyyy-MM-dd  : HH:mm:ss");
        elementFactory->Add(elementFactory->GetValueLabel(time, eventHistory[i], false));
    }
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
