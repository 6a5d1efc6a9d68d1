#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "sdk/crosspromo/CrossPromoContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class SceneObject;
}
namespace Engine::Render {
class RenderTarget;
class VideoClipPlayer;
}  // namespace Engine::Render

namespace Vantorin::CrossPromo {

// A house ad that plays the promoted game's video inside the game's own UI: a video player on a host
// object draws the creative's local file into a render target, which an image element shows. The same
// square plays creative after creative of its queue, reacts to taps one at a time and hides itself when
// nothing is left. Made with std::make_shared (the controller does): a delayed start, a click under way
// and the player's end-of-clip handler hold it weakly or until they end. Show may be called from any
// thread; everything else runs on the main thread.
class EmbeddedSquare : public IAd, public std::enable_shared_from_this<EmbeddedSquare> {
public:
    static constexpr const char* DisposedMessage =
        "This ad is disposed and should no longer be used. Request new ad through the service.";
    // Called with the square when it hides, so that the element showing it can go away.
    using HideElementHandler = std::function<void(EmbeddedSquare&)>;

    EmbeddedSquare(std::string assetUrl, bool isVideo, std::shared_ptr<IAdInfo> adInfo);
    ~EmbeddedSquare() override;

    // The impression is sent whenever a creative starts; when false the owner sends it with Impress.
    bool AutoExecuteImpression = true;
    // At the end of a clip the next creative of the queue starts.
    bool AutoDisplayNextCreation = true;
    // With automatic next off: the clip loops (true) or the square hides at the clip's end (false).
    bool LoopCreationInManualMode = true;

    // The description itself, shared: click results are written into it.
    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override { return currentlyDisplayedAdInfo; }
    // Not supported: a square needs a render target and a host, see the other Show.
    void Show() override;
    void Click() override;
    // Stops and releases the square for good.
    void Hide() override;
    void Destroy() override { Hide(); }
    // Sends the impression when AutoExecuteImpression is off.
    void Impress() override;
    void AddTrackingParam(const std::string& key, const std::string& value) override;

    // Starts the square in `targetTexture`, with the video player on `host`; the handler is called with
    // the square when it hides. Missing arguments are misuse errors through the SDK's exception routine.
    void Show(std::shared_ptr<::Engine::Render::RenderTarget> targetTexture, ::Engine::SceneObject* host,
              HideElementHandler hideElementDisplayingAdHandler);
    // Starts the next creative after the delay (at once for none or a negative one).
    void DelayedNext(float delayInSeconds);
    void Next();

    const std::string& AssetUrl() const { return assetUrl; }
    bool IsVideo() const { return isVideo; }
    bool IsDestroyed() const { return isDestroyed; }
    bool IsClickInProgress() const { return currentClickTask.has_value(); }
    // None before the first start and after Hide.
    ::Engine::Render::VideoClipPlayer* VideoPlayer() const;

private:
    void ShowInternal();
    void ExecuteImpression();
    void OnNoAdAvailable();
    void VideoPlayerOnLoopPointReached(::Engine::Render::VideoClipPlayer* source);
    bool CanBeUsed() const;
    static ::Engine::Task<> WaitForClick(std::shared_ptr<EmbeddedSquare> self);
    static ::Engine::Task<> WaitAndShowNext(std::weak_ptr<EmbeddedSquare> weak, int milliseconds);

    std::string assetUrl;
    bool isVideo = true;
    std::shared_ptr<IAdInfo> currentlyDisplayedAdInfo;
    bool isDestroyed = false;
    ::Engine::Ref<::Engine::Render::VideoClipPlayer> videoPlayer_;
    ::Engine::EventToken clipEndToken_ = 0;
    ::Engine::Ref<::Engine::SceneObject> host;
    std::shared_ptr<::Engine::Render::RenderTarget> renderTarget_;
    HideElementHandler hideElementDisplayingAd;
    std::optional<::Engine::Task<bool>> currentClickTask;
};

}  // namespace Vantorin::CrossPromo
