/*
 * Declares a scene behaviour whose protected overrides run through its base class, while other
 * code can only open the menu and read its state. The wanted sequence is kept as text and as a
 * list of strings, next to a separate list for the input, and one flag decides whether the menu
 * counts as shown.
 */
#pragma once

#include "platform/core/Routine.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector2.h"
#include "platform/render/Screen.h"
#include "sdk/foundation/testmenu/ScreenCornerSquares.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin::WebConfigurator::Testing {

// A hidden on-screen menu for testers, opened and closed by dragging a pointer through the screen's
// corners in the order its sequence names ("TL;BR;..."). At most one exists.
class SecretTestMenu final : public ::Engine::SceneBehaviour {
public:
    // Numbered column by column: a bottom corner adds 1 and a right one adds 2, so BottomRight is
    // 1 + 2 = 3. None lies outside that range.
    enum class ScreenCorner : std::int32_t { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3, None = 4 };

    static constexpr float CornerSize = 0.2f;
    static constexpr const char* TopLeft = "TL";
    static constexpr const char* TopRight = "TR";
    static constexpr const char* BottomLeft = "BL";
    static constexpr const char* BottomRight = "BR";
    static constexpr const char* UploadButtonText = "Upload Config Diff File";
    static constexpr const char* ExitButtonText = "Exit Secret Menu";

    // Scene setting: the corner codes to enter, separated by ";".
    std::string sequence = "BR;BR;BR;BR;BR";

    // Opens the menu without any corner input; only the flag changes, so tracked input stays as it
    // was.
    void ShowSecretMenu() { hidden = false; }
    bool IsShown() const { return !hidden; }
    // A reference to the member itself, valid only while the menu lives.
    const std::vector<std::string>& SequenceArray() const { return sequenceArray; }
    ::Engine::Vector2 TopLeftCorner() const { return squares_.vTopLeft; }
    ::Engine::Vector2 BottomRightCorner() const { return squares_.vBottomRight; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;
    void OnDisable() override;

private:
    void ReadSequence();
    void ComputeCorners();
    ::Engine::Routine RecomputeCornersAfterOrientationChange();
    ScreenCorner GetCorner(const ::Engine::Vector2& position) const;
    void ReadInput();
    void ResetTracking();
    void Track(const ::Engine::Vector2& position);
    void CheckSequence();

    Utility::ScreenCornerSquares squares_;
    // None differs from all four corners, so it cannot be mistaken for one already visited.
    ScreenCorner lastCorner = ScreenCorner::None;
    bool hidden = true;
    ::Engine::Render::ScreenOrientation orientation = ::Engine::Render::ScreenOrientation::Portrait;
    std::vector<std::string> sequenceArray;
    std::vector<std::string> inputSequence;
    bool duplicate_ = false;
};

}  // namespace Vantorin::WebConfigurator::Testing
