/*
 * Runs the more-games page from download to close. `SetMoreGamesData` supplies the address and the
 * games, `GetAdForPlacement` hands out one reusable ad, and that ad's `Show` comes back to
 * `ShowMoreGamesAsync`, which downloads the page and opens it over the Android bridge. From then
 * on the page drives the flow: its reports enter at the static `HandleAdEvent` and are applied to
 * `currentAd` and `adInfos`. `isDisplaying` spans the whole show, from the start of the download
 * to a hidden or failure outcome, while `isCurrentlyDisplayingFullscreenAd_` is set only once the
 * page reports itself shown.
 */
#include "sdk/crosspromo/MoreGamesController.h"

#include "platform/android/AndroidBridge.h"
#include "platform/core/CancellationToken.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/crosspromo/AndroidCallbackHandler.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/crosspromo/PageValues.h"
#include "sdk/crosspromo/WebViewReports.h"
#include "sdk/foundation/assets/AssetRequest.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/assets/IAssetsService.h"
#include "sdk/foundation/logging/Log.h"
#include "platform/runtime/Format.h"

#include <exception>
#include <stdexcept>

namespace Vantorin::CrossPromo {

namespace {

constexpr const char* Preamble = MoreGamesController::LogPreamble;

std::string HttpsAddress(std::string url) {
    constexpr std::string_view plain = "http://";
    for (std::size_t at = url.find(plain); at != std::string::npos; at = url.find(plain, at + 1))
        url.replace(at, plain.size(), "https://");
    return url;
}

// `typeid` on the reference gives the thrown object's own class, so the log names the derived
// exception and not `std::exception`.
std::string TypeNameOf(const std::exception& error) { return ::Engine::TypeRegistry::Instance().NameOf(typeid(error)); }

}  // namespace

MoreGamesController::~MoreGamesController() {
    if (controller == this) controller = nullptr;
}

void MoreGamesController::Initialize() {
    controller = this;
    // Held weakly, so the controller does not keep the service alive; each use locks it and copes
    // with none.
    service = Core::GetService<CrossPromoService>();
}

void MoreGamesController::Deinitialize() {
    if (controller == this) controller = nullptr;
    // Reset here because this instance no longer gets the hidden report that would otherwise clear
    // it.
    isCurrentlyDisplayingFullscreenAd_ = false;
}

void MoreGamesController::SetMoreGamesData(const std::string& newContentUrl,
                                           const std::map<std::string, std::shared_ptr<IAdInfo>>& newAdInfos) {
    // Returns before either field changes, so address and games stay a matching pair from one
    // delivery.
    if (newContentUrl.empty()) {
        Log::ErrorFormat("{0} Empty content url!", Preamble);
        return;
    }
    contentUrl = newContentUrl;
    // Copies the map but shares its entries: the clicked and impressed marks set below stay on an
    // entry that is delivered again.
    adInfos = newAdInfos;
}

std::shared_ptr<IAd> MoreGamesController::GetAdForPlacement(const std::string&) {
    if (contentUrl.empty()) return nullptr;
    // An ad whose show failed is not destroyed, so it is handed out again; `OnHidden` is what
    // retires one.
    if (currentAd && !currentAd->IsDestroyed()) return currentAd;
    currentAd = std::make_shared<MoreGames>(::Engine::Guid::NewGuid().ToString());
    return currentAd;
}

// ---- show ----

::Engine::Task<> MoreGamesController::ShowMoreGames() { return ShowMoreGamesAsync(shared_from_this()); }

::Engine::Task<> MoreGamesController::ShowMoreGamesAsync(std::shared_ptr<MoreGamesController> self) {
    // A second call ends normally, with no event on the ad. It must leave before the lines below,
    // which would wipe the path of the page now on display.
    if (self->isDisplaying) {
        Log::WarningFormat(
            "{0} The More Games ad is already being displayed. Calling {1} method while it is displayed won't do "
            "anything.",
            Preamble, "ShowMoreGames");
        co_return;
    }
    self->hostHtmlLocalPath.clear();
    self->isDisplaying = true;

    // The first of the download's answer and the time-out wins.
    ::Engine::TaskCompletionSource<std::string> pending;
    // Both callbacks hold a copy of `pending` that shares its state with the awaited task, so an
    // answer arriving after the time-out still has somewhere to go and is ignored. Without an
    // assets service nothing answers, and the time-out ends the wait.
    if (const auto assets = Core::GetService<Assets::IAssetsService>()) {
        assets->DownloadTemporaryResource(
            HttpsAddress(self->contentUrl), 1, {},
            [pending](std::shared_ptr<Assets::IAssetFileDownloadRequest> request) mutable {
                pending.TrySetResult(request ? request->DestinationPath().value_or("") : std::string());
            },
            [pending](std::shared_ptr<Assets::IAssetFileDownloadRequest> request) mutable {
                const std::string message = request ? ::Engine::Format("Download failed: {0} (HTTP {1})",
                                                                       request->Error(), request->StatusCode())
                                                    : std::string("Download failed");
                pending.TrySetException(std::make_exception_ptr(std::runtime_error(message)));
            });
    }
    ::Engine::CancellationTokenSource timeout;
    timeout.CancelAfter(DownloadTimeoutSeconds, true);
    auto registration = timeout.Token().Register([pending]() mutable { pending.TrySetCanceled(); });

    std::exception_ptr error;
    bool timedOut = false;
    try {
        const std::string path = co_await pending.Task();
        self->hostHtmlLocalPath = path;
        // Dropped as soon as the path is in; the second call further down covers the paths that
        // leave through an exception.
        registration.Dispose();

        PageValues values;
        // Computed after the download, so the page gets the filter's answer as of opening.
        values.Add(WhitelistKey, self->CheckLocalFilter());
        const std::string json = values.ToJson();
        Log::InfoFormat("{0} Opening MoreGames, about to Call native, path={1}.", Preamble, path);
        Log::InfoFormat("{0} Transfer content {1}.", Preamble, json);
        // Checked after the wait because `currentAd` can change during it. The throw lands in the
        // general handler below, which ends the show.
        if (!self->currentAd) throw ::Engine::InvalidOperationException("There is no More Games ad to show.");
        ::Engine::Android::JavaClass webView(AndroidClass);
        webView.CallStatic("ShowMoreGames", {self->currentAd->Uid(), path, json});
        // The listener wraps a static function and carries no instance; reports find their target
        // through `controller`.
        const AndroidCallbackHandler listener(&MoreGamesController::HandleAdEvent);
        webView.CallStatic("SetAdEventListener", {listener.Proxy()});
    } catch (const ::Engine::OperationCanceledException&) {
        timedOut = true;
    } catch (...) {
        error = std::current_exception();
    }
    registration.Dispose();
    if (timedOut) {
        Log::WarningFormat("{0} Download timed out after {1}s", Preamble,
                           static_cast<std::int32_t>(DownloadTimeoutSeconds));
        self->EndShowWithFailure();
    } else if (error) {
        // Rethrown only to read its text. Errors from the bridge calls come through here too,
        // although the log line speaks of a download.
        std::string text;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "unknown error";
        }
        Log::ErrorFormat("{0} Download error: {1}", Preamble, text);
        self->EndShowWithFailure();
    }
}

// `isDisplaying` is still set while the `ShowFailed` handlers run, so a new show is accepted only
// after they return.
void MoreGamesController::EndShowWithFailure() {
    if (currentAd) currentAd->InvokeShowFailed();
    isDisplaying = false;
}

// Lists the games the service refuses to show. The map is sorted by id, so with "b.two" and
// "a.one" refused and "c.three" allowed the result is "a.one, b.two". Without a service the text
// is empty.
std::string MoreGamesController::CheckLocalFilter() const {
    const auto owner = service.lock();
    std::string installed;
    for (const auto& [bundleId, info] : adInfos) {
        if (owner && !owner->CanShowAd(GetArgsFromString(bundleId)))
            installed += (installed.empty() ? "" : ", ") + bundleId;
    }
    return installed;
}

// ---- reports ----

void MoreGamesController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!controller) return;
    Log::InfoFormat("{0} More Games callback eventId:{1} data:{2}  adId:{3}.", Preamble, eventId, data, adId);
    if (eventId == "click") {
        controller->OnClick(data);
    } else if (eventId == "hidden") {
        controller->OnHidden(false);
    } else if (eventId == "impression") {
        controller->OnImpression(data);
    } else if (eventId == "shown") {
        // Unreadable data counts as neither success nor failure: it is logged and the show's state
        // stays as it was.
        if (const auto success = WebViewReports::ReadBoolean(data))
            controller->OnShown(*success);
        else
            Log::ErrorFormat("{0} Shown error parsing parameter {1}.", Preamble, data);
    } else {
        Log::ErrorFormat("{0} Unrecognized event {1} for More Games ad {2} with data: {3}.", Preamble, eventId, adId,
                         data);
    }
}

void MoreGamesController::OnShown(bool success) {
    Log::InfoFormat("{0} More Games shown with result of {1}.", Preamble, success);
    // Success leaves `isDisplaying` set, which keeps further shows out until the page is hidden;
    // failure releases it at once.
    if (success) {
        if (currentAd) currentAd->InvokeShown();
        isCurrentlyDisplayingFullscreenAd_ = true;
        return;
    }
    if (currentAd) currentAd->InvokeShowFailed();
    isDisplaying = false;
    isCurrentlyDisplayingFullscreenAd_ = false;
}

void MoreGamesController::OnHidden(bool isTemporaryHide) {
    isDisplaying = false;
    Log::InfoFormat("{0} OnHidden isTemporaryHide={1}.", Preamble, isTemporaryHide);
    // The ad is taken out of `currentAd` before its handlers run, so a handler asking for the next
    // ad gets a new one, and `Destroy` then hits only the old one. The local pointer keeps it
    // alive meanwhile.
    if (const auto ad = std::exchange(currentAd, nullptr)) {
        ad->InvokeHidden();
        ad->Destroy();
    }
    isCurrentlyDisplayingFullscreenAd_ = false;
}

void MoreGamesController::OnClick(const std::string& data) {
    Log::InfoFormat("{0} Registered click {1}.", Preamble, data);
    const auto click = WebViewReports::Read<MoreGamesClickCallbackData>(data);
    if (!click) {
        Log::ErrorFormat("{0} error deserializing callback data {1}.", Preamble, data);
        return;
    }
    // Detached; the shared pointer it is given holds the controller until the click is done.
    HandleClick(shared_from_this(), click->platformId).Forget();
    // At once, before the click has gone through.
    if (currentAd) currentAd->InvokeClick();
}

::Engine::Task<> MoreGamesController::HandleClick(std::shared_ptr<MoreGamesController> self, std::string productId) {
    const auto found = self->adInfos.find(productId);
    if (found == self->adInfos.end()) {
        Log::ErrorFormat("{0} Could not find click target for {1}.", Preamble, productId);
        co_return;
    }
    // Copied out of the map because new data can replace the map during the await below, which
    // would leave `found` dangling.
    const auto entry = found->second;
    const auto owner = self->service.lock();
    const auto filter = owner ? owner->AdFilter : nullptr;
    // Without a filter nothing says the game is installed.
    if (entry) entry->SetIsInstalled(filter && !filter->IsTargetAppNotInstalled(GetArgsFromString(productId)));
    std::string failure;
    try {
        Log::InfoFormat("{0} Will await HandleClick {1}.", Preamble, productId);
        if (!self->clickTarget) throw ::Engine::InvalidOperationException("The More Games page has no click target.");
        const bool clicked = co_await self->clickTarget->ExecuteClick(AdUnit::MoreGames, entry);
        if (clicked && entry) entry->SetAlreadyClicked(true);
        self->adInfos[productId] = entry;
    } catch (const std::exception& error) {
        failure =
            ::Engine::Format("{0} Exception of type {1} message {2} when calling HandleClickTracking for product {3}.",
                             Preamble, TypeNameOf(error), std::string(error.what()), productId);
    }
    if (!failure.empty()) Log::Error(failure);
}

void MoreGamesController::OnImpression(const std::string& data) {
    Log::InfoFormat("{0} Registered impression {1}.", Preamble, data);
    const auto impression = WebViewReports::Read<MoreGamesImpressionCallbackData>(data);
    if (!impression) {
        Log::ErrorFormat("{0} Encountered error deserializing callback data {1}.", Preamble, data);
        return;
    }
    HandleImpression(impression->platformIds);
}

void MoreGamesController::HandleImpression(const std::vector<std::string>& productBundleIds) {
    // The size check matters: `front()` on an empty list is undefined.
    Log::InfoFormat("{0} Impression data count = {1} first item {2}.", Preamble,
                    static_cast<std::int32_t>(productBundleIds.size()),
                    productBundleIds.empty() ? std::string() : productBundleIds.front());
    const auto owner = service.lock();
    for (const auto& id : productBundleIds) {
        // Caught per game, so one that throws does not keep the rest of the list from being
        // counted.
        try {
            const auto found = adInfos.find(id);
            if (found == adInfos.end() || !found->second) {
                Log::ErrorFormat("{0} Could not find analytics data for {1}.", Preamble, id);
                continue;
            }
            const auto entry = found->second;
            // Makes repeats harmless: for the ids "a, a" the second is skipped. The mark is set
            // after the send, so a send that throws leaves the game open for the next report.
            if (entry->AlreadyImpressed()) continue;
            if (owner) owner->ExecuteImpression(entry, entry->Impressions(), false);
            entry->SetAlreadyImpressed(true);
        } catch (const std::exception& error) {
            Log::ErrorFormat("{0} Exception of type {1} message {2} when calling HandleImpressionTracking {3}.",
                             Preamble, TypeNameOf(error), std::string(error.what()), id);
        }
    }
}

}  // namespace Vantorin::CrossPromo
