#pragma once

#include "sdk/tester/TesterGui.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorin::BusinessLogic {

// The last HistoryLength texts a tracker sent, with their local times, for the "Business Logic" tester
// panel. Appends from any thread are handed to the main thread, where the panel reads the lists, so
// the lists and the panel element are only touched there. Held through a shared_ptr: a hand-over
// that arrives after the history is gone does nothing.
class EventHistory : public std::enable_shared_from_this<EventHistory> {
public:
    static constexpr int HistoryLength = 20;

    explicit EventHistory(std::string name);

    void AddToHistory(const std::string& text);
    // A sub-foldout with the entries, kept up to date while it exists.
    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement(TesterGUI::IElementFactory& factory);

    const std::string& Name() const { return name; }
    // "AdImpressionTracking" reads "Ad Impression Tracking".
    const std::string& FormattedName() const { return formattedName; }
    const std::vector<std::string>& Entries() const { return eventHistory; }
    int EntriesRemoved() const { return entriesRemoved; }
    int TotalEvents() const { return totalEvents; }

private:
    void Append(const std::string& text);
    void Rebuild();

    std::string name;
    std::string formattedName;
    std::vector<std::string> eventHistory;
    std::vector<std::int64_t> timeStamps;
    std::weak_ptr<::Engine::UI::FoldoutElement> contentsFoldout;
    std::shared_ptr<TesterGUI::IElementFactory> elementFactory;
    int entriesRemoved = 0;
    int totalEvents = 0;
};

}  // namespace Vantorin::BusinessLogic
