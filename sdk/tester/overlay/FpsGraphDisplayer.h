#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/PixelTexture.h"
#include "sdk/tester/overlay/FrameTimeBuffer.h"
#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::TesterGUI {

// Paints the frame-time history as a bar graph, one column per entry (row 0 at the bottom), and draws it
// with a line of lowest and highest rates and a line of the smoothed current rate in the immediate-mode
// pass. The background is painted once per PrepareTexture and copied into every repaint; repaints come at
// most once per textureRefreshInterval of unscaled time. Shares settings and history with the FPS
// service. Main thread.
class FpsGraphDisplayer {
public:
    static constexpr float specialMarkerValue = -1;
    static constexpr float minFrameTime = 1.0f / 90;
    static constexpr float maxFrameTime = 0.1f;
    static constexpr float averageWeight = 0.1f;

    FpsGraphDisplayer(std::shared_ptr<FPSCounterSettings> settings, std::shared_ptr<FrameTimeBuffer> buffer);

    float Opacity() const { return settings->opacity; }
    // Repaints the background with the new opacity.
    void SetOpacity(float opacity);
    float XStart() const { return xStart; }
    float XEnd() const { return xEnd; }
    float YStart() const { return yStart; }
    float YEnd() const { return yEnd; }
    void SetXStart(float value);
    void SetXEnd(float value);
    void SetYStart(float value);
    void SetYEnd(float value);
    // Edges from x .. x + width and y .. y + height; in pixels unless normalized.
    void SetRect(const ::Engine::Rect& rect, bool normalized);
    const ::Engine::Rect& CurrentRect() const { return currentRect; }

    void PrepareTexture();
    void RedrawTexture();
    // The immediate-mode drawing step: the texture over currentRect and the two lines.
    void OnGUI();

    const ::Engine::UI::PixelTexture& Texture() const { return *texture; }
    const std::string& LowHighText() const { return lowHighText_; }
    const std::string& CurrentText() const { return currentText_; }

    // "17ms", "NaN" for 0.
    static std::string Milliseconds(float seconds);
    // "60.2 FPS", "NaN" for 0.
    static std::string FramesPerSecond(float seconds);

private:
    void UpdateLabels();
    void RecomputeRect();
    ::Engine::Color Faded(const ::Engine::Color32& color) const;

    std::shared_ptr<FPSCounterSettings> settings;
    std::shared_ptr<FrameTimeBuffer> buffer;
    std::unique_ptr<::Engine::UI::PixelTexture> texture;
    std::vector<::Engine::Color> mPixelsBg;
    std::vector<::Engine::Color> mPixels;
    float xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
    ::Engine::Rect currentRect;
    ::Engine::Color plotColor;
    ::Engine::Color markerColor;
    float timeToPixelRatio = 0;
    float averageTime = 0;
    double lastRefresh = 0;
    std::pair<float, float> stats{0, 0};
    std::string lowHighText_;
    std::string currentText_;
    std::optional<::Engine::UI::GuiStyle> labelStyle_;
};

}  // namespace Vantorin::TesterGUI
