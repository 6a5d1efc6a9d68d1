/*
 * Samples frame times into a buffer and draws them as a graph. InitializeService must come first:
 * it creates samples and displayer, and until then the other calls do nothing or return 0.
 * StartMeasurements hooks a sampler and a repainter into the host's update event, while SetVisbile
 * hooks the drawing into the GUI event, so measuring can run without the graph being shown. The
 * stored tokens are what StopMeasurements and RemoveDrawingStep use to unhook the handlers.
 */
#include "sdk/tester/overlay/FpsCounterService.h"

#include "platform/core/Time.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/tester/ITesterGUIService.h"
#include "sdk/tester/overlay/PrefsParam.h"
#include "sdk/tester/overlay/TesterGUIConfigNode.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"

namespace Vantorin::TesterGUI {

namespace {

// The ring and the texture need at least one slot and one row.
void KeepDrawable(std::int32_t& value, const char* name) {
    // Corrects the value in place, so the settings themselves change: a sampleCount of 0 is logged
    // and becomes 1, while 300 passes untouched.
    if (value >= 1) return;
    Log::Warning(std::string("[TesterGUI] FPS counter ") + name + " " + std::to_string(value) +
                 " is below 1; using 1.");
    value = 1;
}

std::shared_ptr<Vantorin::Engine::IEngineBehaviourHostService> FrameHost() {
    return Core::GetService<Vantorin::Engine::IEngineBehaviourHostService>();
}

}  // namespace

// The drawing handler watches the displayer, not this service, so it would go on drawing if
// something else still held the displayer.
FpsCounterService::~FpsCounterService() { RemoveDrawingStep(); }

void FpsCounterService::InitializeService() {
    if (auto config = Core::Config())
        node_ =
            config->GetConfigNode<Configuration::TesterGUIConfigNode>(Configuration::TesterGUIConfigNode::ConfigKey);
    if (!node_) node_ = std::make_shared<Configuration::TesterGUIConfigNode>();
    // Points at a member of the node but shares ownership of the whole node, so whoever holds the
    // settings keeps the node alive.
    settings = std::shared_ptr<FPSCounterSettings>(node_, &node_->fpsCounterSettings);
    // Both corrections have to precede the buffer and the displayer, which are built from these
    // settings.
    KeepDrawable(settings->sampleCount, "sampleCount");
    KeepDrawable(settings->textureHeight, "textureHeight");
    samples = std::make_shared<FrameTimeBuffer>(settings->sampleCount);
    displayer = std::make_shared<FpsGraphDisplayer>(settings, samples);

    // Without background capture, measuring waits until the overlay is first shown. Hiding the
    // overlay does not stop it, and later showings change nothing because StartMeasurements
    // returns early.
    if (settings->captureInTheBackground) {
        StartMeasurements();
    } else if (auto overlay = Core::GetService<ITesterGUIService>()) {
        std::weak_ptr<FpsCounterService> weak = weak_from_this();
        visibilityToken_ = overlay->OnVisibilityChanged().Add([weak](bool visible) {
            if (auto self = weak.lock(); self && visible) self->StartMeasurements();
        });
    }
}

void FpsCounterService::DeinitializeService() {
    StopMeasurements();
    if (auto overlay = Core::GetService<ITesterGUIService>()) overlay->OnVisibilityChanged().Remove(visibilityToken_);
    visibilityToken_ = 0;
}

// ---- measuring ----

void FpsCounterService::StartMeasurements() {
    // Repeated calls must not register a second sampler, which would record each frame twice.
    if (isMeasuring || !samples) return;
    const auto host = FrameHost();
    // isMeasuring is still false on this path, so a later call can try again.
    if (!host) {
        Log::Error("[TesterGUI] FPS counter has no frame host to measure with.");
        return;
    }
    isMeasuring = true;
    std::weak_ptr<FpsCounterService> weak = weak_from_this();
    // Unscaled time, so slowing or pausing the game clock does not distort the measured frame
    // times.
    samplerToken_ = host->Update().Add([weak] {
        if (auto self = weak.lock()) self->samples->Add(::Engine::Time::unscaledDeltaTime());
    });
    repainterToken_ = host->Update().Add([weak] {
        // Visibility is checked in each frame, so a hidden graph is sampled but not redrawn.
        if (auto self = weak.lock(); self && self->isVisible) self->displayer->RedrawTexture();
    });
}

void FpsCounterService::StopMeasurements() {
    if (!isMeasuring) return;
    // Cleared before the host is touched, so measuring can be started again even if the removal
    // throws.
    isMeasuring = false;
    const auto host = FrameHost();
    try {
        if (host) {
            host->Update().Remove(samplerToken_);
            host->Update().Remove(repainterToken_);
        }
    } catch (const std::exception&) {
        // The host has already stopped, and its events went with it.
    }
    samplerToken_ = repainterToken_ = 0;
}

void FpsCounterService::PlaceFPSMarker(const std::string&) {
    // The marker goes into the buffer as one more sample among the frame times; the text passed in
    // is not used.
    if (samples) samples->Add(FpsGraphDisplayer::specialMarkerValue);
}

void FpsCounterService::Reset() {
    if (samples) samples->Clear();
}

float FpsCounterService::GetAverageOfLastFrameTimes(int frameCount) const {
    return samples ? samples->GetAverageFrameTime(frameCount) : 0;
}

// ---- showing ----

void FpsCounterService::SetVisbile(bool visible) {
    // Before initialisation this leaves isVisible false, so a later call can still show the graph.
    if (isVisible == visible || !displayer) return;
    if (!visible) {
        isVisible = false;
        RemoveDrawingStep();
        return;
    }
    // The edges are read anew at each showing. With nothing stored they give X 0.02 to 0.98 and Y
    // 0.86 to 0.95.
    displayer->SetXStart(FloatParam(XStartKey, 0.02f).Value());
    displayer->SetXEnd(FloatParam(XEndKey, 0.98f).Value());
    displayer->SetYStart(FloatParam(YStartKey, 0.86f).Value());
    displayer->SetYEnd(FloatParam(YEndKey, 0.95f).Value());
    isVisible = true;
    auto& host = TesterGUIDocumentHandler::Instance();
    drawingHost_ = ::Engine::Ref<TesterGUIDocumentHandler>(&host);
    std::weak_ptr<FpsGraphDisplayer> weakDisplayer = displayer;
    drawingToken_ = host.onGUIEvent.Add([weakDisplayer] {
        if (auto drawn = weakDisplayer.lock()) drawn->OnGUI();
    });
    // Makes sure there are samples to draw when neither background capture nor the overlay has
    // started measuring; hiding the graph leaves measuring on.
    StartMeasurements();
}

// Can be called repeatedly: the first call clears the host reference, so a hide followed by
// destruction removes the handler once.
void FpsCounterService::RemoveDrawingStep() {
    if (auto* host = drawingHost_.get()) host->onGUIEvent.Remove(drawingToken_);
    drawingHost_ = {};
    drawingToken_ = 0;
}

}  // namespace Vantorin::TesterGUI
