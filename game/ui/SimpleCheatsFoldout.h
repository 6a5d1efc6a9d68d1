#pragma once

#include "sdk/contracts/TesterGui.h"

namespace Tollmere {

// "Simple Cheats": the game's own panel of the tester overlay. Gives and takes currency, adds experience,
// moves the game clock, speeds game time up, drives the rate-us flow and wipes the progress. Each button
// checks the manager it needs and writes a line when it is missing.
class SimpleCheatsFoldout : public Vantorin::TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Simple Cheats"; }
    void FillContent(Vantorin::TesterGUI::IElementFactory& factory) override;

    // Deletes the save slots and every preference and keeps the running game from saving again.
    static void ClearData();
};

// Registers the panel with the overlay's panel registry (unit "Tollmere.TesterPanels").
void RegisterGameTesterPanels();

}  // namespace Tollmere
