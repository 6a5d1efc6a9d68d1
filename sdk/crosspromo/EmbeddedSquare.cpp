/*
 * Plays ad creatives from a host object onto a render target, one after another, until the square
 * is hidden. Show stores the host, the target and the hide handler, and ShowInternal sets up the
 * player; when a clip ends or a click asks for it, Next fetches another ad and runs ShowInternal
 * again on the same player. Hide sets isDestroyed, which CanBeUsed checks from then on. The state
 * belongs to the main thread, and Show moves itself there when called from elsewhere. A square
 * must be owned by a shared_ptr, since that move and Click use shared_from_this.
 */
#include "sdk/crosspromo/EmbeddedSquare.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Waits.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/VideoClipPlayer.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <exception>
#include <limits>
#include <stdexcept>

namespace Vantorin::CrossPromo {
namespace {

using ::Engine::Render::VideoClipPlayer;

}  // namespace

EmbeddedSquare::EmbeddedSquare(std::string assetUrl, bool isVideo, std::shared_ptr<IAdInfo> adInfo)
    : assetUrl(std::move(assetUrl)), isVideo(isVideo), currentlyDisplayedAdInfo(std::move(adInfo)) {}

EmbeddedSquare::~EmbeddedSquare() {
    // Only the subscription is dropped here; stopping and destroying the player is the work of
    // Hide.
    if (auto* player = videoPlayer_.get()) player->ClipEndReached.Remove(clipEndToken_);
}

VideoClipPlayer* EmbeddedSquare::VideoPlayer() const { return videoPlayer_.get(); }

bool EmbeddedSquare::CanBeUsed() const {
    // Callers also test the result, so a hidden square stays unused even when Throw returns.
    if (!isDestroyed) return true;
    Exceptions::Throw(::Engine::InvalidOperationException(DisposedMessage));
    return false;
}

// ---- showing ----

void EmbeddedSquare::Show() {
    Exceptions::Throw(::Engine::NotSupportedException(
        "An embedded square cannot be shown without a picture to play into: cast the ad to EmbeddedSquare and call "
        "Show(targetTexture, host, hideElementDisplayingAdHandler) with a render target and a host object."));
}

void EmbeddedSquare::Show(std::shared_ptr<::Engine::Render::RenderTarget> targetTexture,
                          ::Engine::SceneObject* hostObject, HideElementHandler hideElementDisplayingAdHandler) {
    const bool onMainThread = Utility::ThreadUtility::IsMainThread();
    // Checked only on the main thread, where isDestroyed belongs; a call from another thread meets
    // this check when it runs again there. A missing argument, unlike a hidden square, does not
    // raise ShowFailed.
    if (onMainThread && !CanBeUsed()) {
        ShowFailed.Raise();
        return;
    }
    if (!hideElementDisplayingAdHandler) {
        Exceptions::Throw(::Engine::ArgumentNullException("hideElementDisplayingAdHandler"));
        return;
    }
    if (!hostObject) {
        Exceptions::Throw(::Engine::ArgumentNullException("host"));
        return;
    }
    if (!targetTexture) {
        Exceptions::Throw(::Engine::ArgumentNullException("targetTexture"));
        return;
    }
    if (!onMainThread) {
        // The square's state, its events' handlers and the host belong to the main thread: the show goes
        // on there, from the disposed check on.
        Utility::ThreadUtility::ExecuteOnMainThread([self = shared_from_this(),
                                                     targetTexture = std::move(targetTexture),
                                                     hostRef = ::Engine::Ref<::Engine::SceneObject>(hostObject),
                                                     handler = std::move(hideElementDisplayingAdHandler)]() mutable {
            // All checks run a second time here, because the square may have been hidden or the
            // host destroyed before the main thread got to this call.
            self->Show(std::move(targetTexture), hostRef.get(), std::move(handler));
        });
        return;
    }
    host = ::Engine::Ref<::Engine::SceneObject>(hostObject);
    renderTarget_ = std::move(targetTexture);
    hideElementDisplayingAd = std::move(hideElementDisplayingAdHandler);
    ShowInternal();
}

void EmbeddedSquare::ShowInternal() {
    // The player is added once and reused for later creatives, so the host is looked up only when
    // there is no player yet.
    if (!videoPlayer_) {
        auto* hostObject = host.get();
        if (!hostObject) {
            // The host went away before the square could start in it.
            Log::Warning("[CP] The host object of the embedded square is gone.");
            ShowFailed.Raise();
            return;
        }
        videoPlayer_ = ::Engine::Ref<VideoClipPlayer>(&hostObject->AddComponent<VideoClipPlayer>());
    }
    auto* player = videoPlayer_.get();
    player->source = ::Engine::Render::VideoSource::Url;
    player->output = ::Engine::Render::VideoOutput::RenderTarget;
    player->SetTarget(renderTarget_);
    player->audioOutput = ::Engine::Render::VideoAudioOutput::None;
    // A clip can be replaced before its end, for instance after a click, while its handler is
    // still attached; without this removal one clip end would be handled twice.
    player->ClipEndReached.Remove(clipEndToken_);
    // The player holds the handler, so the square is captured weakly: a strong reference would
    // keep it alive as long as the subscription.
    const std::weak_ptr<EmbeddedSquare> weak = weak_from_this();
    clipEndToken_ = player->ClipEndReached.Add([weak](VideoClipPlayer* source) {
        if (const auto self = weak.lock()) self->VideoPlayerOnLoopPointReached(source);
    });
    // Loops only with AutoDisplayNextCreation off and LoopCreationInManualMode on; in automatic
    // mode the end of the clip has to lead to Next instead.
    player->looping = !AutoDisplayNextCreation && LoopCreationInManualMode;
    player->SetUrl(assetUrl);
    // Raised for each creative, not just the first, since Next comes through here too; the
    // automatic impression below is made just as often.
    Shown.Raise();
    Log::Info("[CP] Show embedded square with promoted app id " +
              (currentlyDisplayedAdInfo ? currentlyDisplayedAdInfo->PromotedAppId() : std::string()) + ".");
    if (AutoExecuteImpression) ExecuteImpression();
}

void EmbeddedSquare::VideoPlayerOnLoopPointReached(VideoClipPlayer* source) {
    // One end is handled per ShowInternal call, which subscribes anew. In manual mode with looping
    // the square then stays up and the player repeats the clip by itself; without looping it
    // hides.
    if (source) source->ClipEndReached.Remove(clipEndToken_);
    clipEndToken_ = 0;
    if (AutoDisplayNextCreation)
        Next();
    else if (!LoopCreationInManualMode)
        OnNoAdAvailable();
}

// ---- the next creative ----

void EmbeddedSquare::Next() {
    Log::Info("[CP] Attempt to create the next ad in Embedded square.");
    if (!CanBeUsed()) {
        ShowFailed.Raise();
        return;
    }
    const auto service = Core::GetService<CrossPromoService>();
    const std::string placement =
        currentlyDisplayedAdInfo ? currentlyDisplayedAdInfo->PlacementIdentifier() : std::string();
    // The square obtained here only carries the next asset and ad: those are copied into this one,
    // which keeps its host, target, player and event handlers.
    const auto next = service ? service->GetAd<EmbeddedSquare>(placement) : nullptr;
    if (!next) {
        OnNoAdAvailable();
        return;
    }
    assetUrl = next->assetUrl;
    currentlyDisplayedAdInfo = next->currentlyDisplayedAdInfo;
    isVideo = next->isVideo;
    ShowInternal();
}

void EmbeddedSquare::OnNoAdAvailable() {
    Log::Info("[CP] No ad is available for embedded square.");
    // Hiding is final, so a square that finds no ad once does not try again later.
    Hide();
}

void EmbeddedSquare::DelayedNext(float delayInSeconds) {
    if (delayInSeconds < 0.0f) ::Engine::Debug::LogWarning("[CP] Delay has been set to be less than 0!");
    // denorm_min is the smallest positive float, so zero and negative delays run Next at once,
    // within this call. Longer ones are cut to whole milliseconds: 1.5 becomes 1500, and 0.0004
    // becomes 0 but still goes through the wait.
    if (delayInSeconds < std::numeric_limits<float>::denorm_min()) {
        Next();
        return;
    }
    WaitAndShowNext(weak_from_this(), static_cast<int>(delayInSeconds * 1000.0f)).Forget();
}

::Engine::Task<> EmbeddedSquare::WaitAndShowNext(std::weak_ptr<EmbeddedSquare> weak, int milliseconds) {
    co_await ::Engine::Tasks::WaitRealSeconds(milliseconds / 1000.0);
    // The wait itself does not keep a dropped square alive; from here on self does, until Next has
    // returned.
    const auto self = weak.lock();
    // Hidden by its owner meanwhile: nothing is left to go on with.
    if (!self || self->isDestroyed) co_return;
    std::exception_ptr error;
    try {
        self->Next();
    } catch (...) {
        error = std::current_exception();
    }
    // DelayedNext forgets this task, so nobody awaits its failure; it is reported through Throw,
    // with the message kept but not the original exception type.
    if (error) Exceptions::Throw(std::runtime_error(::Engine::MessageOf(error)));
}

// ---- clicks ----

void EmbeddedSquare::Click() {
    try {
        const auto self = shared_from_this();
        // A tap during an unfinished click is dropped whole: no second request, no Clicked event
        // and no behaviour.
        if (!CanBeUsed() || currentClickTask) return;
        // Without the service no task is set; WaitForClick then logs a failed wait, while the rest
        // of the click goes on.
        if (const auto service = Core::GetService<CrossPromoService>())
            currentClickTask = service->ExecuteClickAsync(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo);
        // Started before anything below can fail, so that the click in progress is always cleared again.
        WaitForClick(self).Forget();
        const auto config = Core::Config();
        const auto node =
            config ? config->GetConfigNode<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey) : nullptr;
        // If Throw returns, the click goes on with the fallbacks below: ShowNextVideo with a delay
        // of 0, which calls Next at once.
        if (!node) Exceptions::Throw(::Engine::NullReferenceException());
        // Raised before the behaviour runs, so handlers still find the clicked ad in place, not
        // the next one.
        Clicked.Raise();
        const auto configuration = node ? node->embeddedSquareConfiguration : nullptr;
        const auto behaviour =
            configuration ? configuration->behaviourOnClick : EmbeddedSquareBehaviourOnClick::ShowNextVideo;
        switch (behaviour) {
            case EmbeddedSquareBehaviourOnClick::DoNothing: break;
            case EmbeddedSquareBehaviourOnClick::Hide: Hide(); break;
            case EmbeddedSquareBehaviourOnClick::ShowNextVideo:
                // After this tap, not the next one: the delay is counted from the click that asked for it.
                DelayedNext(configuration ? configuration->nextVideoDelay : 0.0f);
                break;
        }
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", std::string(e.what()));
    }
}

::Engine::Task<> EmbeddedSquare::WaitForClick(std::shared_ptr<EmbeddedSquare> self) {
    // The strong reference in self keeps the square alive until the click has finished, even if
    // its owner lets go of it.
    std::exception_ptr error;
    try {
        if (!self->currentClickTask) throw ::Engine::NullReferenceException();
        const auto click = *self->currentClickTask;
        const bool clicked = co_await click;
        if (self->currentlyDisplayedAdInfo) self->currentlyDisplayedAdInfo->SetAlreadyClicked(clicked);
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared whatever the outcome: a click that failed must not hold off every later tap.
    self->currentClickTask.reset();
    if (error) Log::WarningFormat("[CP] Waiting for click task failed: {0}.", ::Engine::MessageOf(error));
}

// ---- hiding ----

void EmbeddedSquare::Hide() {
    if (!CanBeUsed()) return;
    // The hide handler may drop the owner's last reference to this square.
    const auto keepAlive = weak_from_this().lock();
    // Set before the handlers below run, so that a call to Hide or Next from inside them is turned
    // away.
    isDestroyed = true;
    if (auto* player = videoPlayer_.get()) {
        // Detached before the stop, so that no clip end can start Next on a square that is being
        // taken down.
        player->ClipEndReached.Remove(clipEndToken_);
        player->Stop();
        ::Engine::Object::Destroy(player);
    }
    clipEndToken_ = 0;
    videoPlayer_ = {};
    // Moved into a local, so the member is already empty while the handler runs and the handler
    // itself lives until this call ends.
    auto handler = std::move(hideElementDisplayingAd);
    hideElementDisplayingAd = nullptr;
    if (handler) handler(*this);
    host = {};
    renderTarget_.reset();
    Hidden.Raise();
    // Hidden is raised once in the life of a square; clearing it releases whatever its handlers
    // captured.
    Hidden.Clear();
    Log::Info("[CP] Hiding embedded square.");
}

// ---- tracking ----

void EmbeddedSquare::ExecuteImpression() {
    if (const auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(AdUnit::EmbeddedSquare, currentlyDisplayedAdInfo, true);
}

void EmbeddedSquare::Impress() {
    // With AutoExecuteImpression on, ShowInternal makes the impression for each creative, and this
    // call would add a second.
    if (CanBeUsed() && !AutoExecuteImpression) ExecuteImpression();
}

void EmbeddedSquare::AddTrackingParam(const std::string& key, const std::string& value) {
    // Without an ad or its tracking events the parameter is silently ignored. The square keeps no
    // copy, so it does not pass the parameter on when Next brings another ad.
    if (const auto events = currentlyDisplayedAdInfo ? currentlyDisplayedAdInfo->TrackingEvents() : nullptr)
        events->AddParameter(key, value);
}

}  // namespace Vantorin::CrossPromo
