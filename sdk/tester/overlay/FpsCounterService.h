#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "sdk/foundation/core/CoreService.h"
#include "sdk/tester/overlay/FpsGraphDisplayer.h"
#include "sdk/tester/overlay/FrameTimeBuffer.h"
#include "sdk/tester/overlay/TesterGUIConfiguration.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI {

class TesterGUIDocumentHandler;
namespace Configuration {
class TesterGUIConfigNode;
}

// Samples the unscaled time of every frame into the FPS history and switches the graph on and off.
// Sampling and repainting run in the per-frame host's update; the graph draws in the overlay host's
// immediate-mode pass while visible. Measuring starts at initialisation, or, without
// captureInTheBackground, when the overlay first shows, and goes on when the graph or the overlay hides.
// Handlers hold the service weakly. Main thread; held by a shared_ptr, as Core holds it.
class FpsCounterService : public CoreService, public std::enable_shared_from_this<FpsCounterService> {
public:
    static constexpr const char* XStartKey = "fpsXStart";
    static constexpr const char* XEndKey = "fpsXEnd";
    static constexpr const char* YStartKey = "fpsYStart";
    static constexpr const char* YEndKey = "fpsYEnd";

    ~FpsCounterService() override;

    void Show() { SetVisbile(true); }
    void Hide() { SetVisbile(false); }
    void SetVisbile(bool visible);
    bool IsVisible() const { return isVisible; }
    void StartMeasurements();
    void StopMeasurements();
    bool IsMeasuring() const { return isMeasuring; }
    // The description is not kept.
    void PlaceFPSMarker(const std::string& description);
    void Reset();
    float GetAverageOfLastFrameTimes(int frameCount) const;
    // None before initialisation.
    const ::Engine::UI::PixelTexture* texture() const { return displayer ? &displayer->Texture() : nullptr; }

    // Until initialisation a record of its own; then the configuration node's.
    std::shared_ptr<FPSCounterSettings> settings = std::make_shared<FPSCounterSettings>();
    std::shared_ptr<FrameTimeBuffer> samples;
    std::shared_ptr<FpsGraphDisplayer> displayer;

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    void RemoveDrawingStep();

    std::shared_ptr<Configuration::TesterGUIConfigNode> node_;
    bool isVisible = false;
    bool isMeasuring = false;
    ::Engine::EventToken samplerToken_ = 0;
    ::Engine::EventToken repainterToken_ = 0;
    ::Engine::EventToken visibilityToken_ = 0;
    ::Engine::EventToken drawingToken_ = 0;
    ::Engine::Ref<TesterGUIDocumentHandler> drawingHost_;
};

}  // namespace Vantorin::TesterGUI
