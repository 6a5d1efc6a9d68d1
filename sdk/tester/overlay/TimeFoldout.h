#pragma once

#include "sdk/contracts/TesterGui.h"

#include <functional>
#include <memory>

namespace Vantorin::TesterGUI::Foldouts {

// "Time": the engine's time scale and target frame rate.
class TimeFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Time"; }
    void FillContent(IElementFactory& factory) override;

    // "Target Frame Rate", 5 to 60 from 60: a move sets the engine's target to the whole part, moves the
    // slider there without a new change, calls `applied` with the engine's target and shows it on the
    // overlay's status line while that is open.
    static std::shared_ptr<::Engine::UI::SliderElement> AddTargetFrameRateSlider(IElementFactory& factory,
                                                                                 std::function<void(int)> applied);
};

}  // namespace Vantorin::TesterGUI::Foldouts
