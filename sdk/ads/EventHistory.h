#pragma once

#include "platform/ui/Controls.h"
#include "sdk/contracts/TesterGui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements::Selectors::Patterns {

// A short time-stamped log for tester panels: the last HistoryLength texts with their local times.
// Appends from any thread are handed to the main thread, where the panel reads the lists, so the lists
// and the panel element are only touched there. Held through a shared_ptr: a hand-over that arrives
// after the history is gone does nothing.
class EventHistory : public std::enable_shared_from_this<EventHistory> {
public:
    static constexpr int HistoryLength = 20;
    // How the log's title names it: as given, or with a blank before every capital but the first
    // ("AdImpressionTracking" reads "Ad Impression Tracking").
    enum class Title { AsNamed, Spaced };

    explicit EventHistory(std::string name, Title title = Title::AsNamed);
    virtual ~EventHistory() = default;

    void AddToHistory(const std::string& text);
    // Keeps the factory, makes a sub-foldout titled with the name, draws it and returns it; it is kept
    // up to date while it exists.
    std::shared_ptr<::Engine::UI::FoldoutElement> GetVisualElement(TesterGUI::IElementFactory& factory);

    const std::string& Name() const { return name; }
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

}  // namespace Vantorin::Advertisements::Selectors::Patterns
