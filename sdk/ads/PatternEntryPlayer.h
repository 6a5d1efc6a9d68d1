#pragma once

#include "platform/core/Event.h"
#include "sdk/ads/PatternEntry.h"

#include <string>
#include <vector>

namespace Vantorin::Advertisements::Selectors::Patterns {

// Steps through a pattern of entries; only the selector moves it, after a successful show.
template <class TStep>
class IPatternPlayer {
public:
    virtual ~IPatternPlayer() = default;
    virtual TStep CurrentStep() const = 0;
    virtual const std::string& Name() const = 0;
    virtual bool Loop() const = 0;
    virtual int Index() const = 0;
    virtual void SetIndex(int value) = 0;
    // Raised after every move of the position.
    virtual ::Engine::Event<>& OnStepChanged() = 0;
    virtual void Reset() = 0;
    virtual void AdvanceStep() = 0;
};

// A pattern read from text ("mmc"); its entries are fixed once built. Main thread.
class PatternEntryPlayer final : public IPatternPlayer<PatternEntry> {
public:
    static constexpr const char* FallbackPattern = "m";

    // An empty text plays "m" (with a warning); a letter outside the alphabet becomes Invalid (with an error).
    PatternEntryPlayer(std::string name, const std::string& pattern, bool loop);

    // Mediation when the position lies outside the pattern, so an empty pattern plays mediation.
    PatternEntry CurrentStep() const override;
    const std::string& Name() const override { return name_; }
    bool Loop() const override { return loop_; }
    int Index() const override { return index_; }
    // Past the end: back to 0 when looping (or empty), else the last entry. Below 0: 0.
    void SetIndex(int value) override;
    ::Engine::Event<>& OnStepChanged() override { return onStepChanged_; }
    void Reset() override { SetIndex(0); }
    void AdvanceStep() override { SetIndex(index_ + 1); }

    // The pattern in lower case.
    const std::string& PatternString() const { return patternString_; }
    const std::vector<PatternEntry>& Entries() const { return entries_; }

private:
    std::string name_;
    bool loop_;
    std::string patternString_;
    std::vector<PatternEntry> entries_;
    int index_ = 0;
    ::Engine::Event<> onStepChanged_;
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
