#pragma once

#include "sdk/ads/EventHistory.h"
#include "sdk/ads/IPatternParameterProvider.h"
#include "sdk/contracts/TesterGui.h"
#include "sdk/crosspromo/AdUnit.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements::Selectors::Patterns {

// The tester panel "Pattern Selector": each loaded unit's selector parameters and its default pattern
// player, which a tester can advance by hand. Redraws itself when a unit registers or its parameters
// change. Each filling draws through factories of its own over the section's content, and its handlers
// hold that filling weakly; the next filling or the panel's end drops it with its subscriptions, so a
// late event never reaches an element or factory that is gone. Main thread.
class PatternSelectorFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Pattern Selector"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    // False leaves the player rows out.
    bool showPlayerDefaults = true;

private:
    class Filling;
    std::shared_ptr<Filling> filling_;
};

// "[Pattern Name] Index: 1 loop: True " style line of a player; the name is bracketed when the player is
// the unit's current one.
std::string PlayerLine(const IPatternPlayer<PatternEntry>& player, bool isCurrent);
// Every character of the pattern followed by a blank, the one at the player's position coloured green,
// then the name of the current step.
std::string PatternLine(const std::string& pattern, const IPatternPlayer<PatternEntry>& player);

}  // namespace Vantorin::Advertisements::Selectors::Patterns
