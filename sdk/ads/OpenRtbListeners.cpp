/*
 * Translates event names sent by the ad side into typed events, ignoring names it does not know.
 * The Android handler passes both strings to a callback, while the listeners compare the type and
 * raise the matching event. The fullscreen listener also tags each event with the active ad unit,
 * which is kept under a mutex and has to be set before events arrive.
 */
#include "sdk/ads/OpenRtbListeners.h"

#include <algorithm>
#include <cctype>

namespace Vantorin::Advertisements::OpenRtb {

namespace {
bool IsBlank(const std::string& text) {
    // An empty text counts as blank, since all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

AndroidCallbackHandler::AndroidCallbackHandler(AndroidAdEventReceivedDelegate received)
    : JavaProxy(InterfaceName), callback(std::move(received)) {
    // The proxy outlives no one who could call it: the Android side holds it while it reports.
    Implement(MethodName, [handler = callback](const std::vector<::Engine::Android::JavaValue>& args) {
        ::Engine::Android::ExpectArguments(MethodName, args,
                                           {::Engine::Android::JavaKind::String, ::Engine::Android::JavaKind::String});
        // The handler is a copy of the callback, so this call does not depend on the C++ object.
        // The arguments are indexed only after the check above.
        if (handler) handler(args[0].AsString(), args[1].AsString());
        return ::Engine::Android::JavaValue();
    });
}

void AndroidCallbackHandler::OnAdEventReceived(const std::string& eventType, const std::string& data) const {
    if (callback) callback(eventType, data);
}

// ---- banner ----

void BannerAdListener::HandleAdEvent(const std::string& type, const std::string& data) {
    if (type == "shown")
        shown.Raise();
    else if (type == "click")
        clicked.Raise();
    else if (type == "render_failed")
        renderFailed.Raise(data);
}

// ---- fullscreen ----

std::string FullscreenAdListener::ActiveAdUnit() {
    // Returns a copy made under the lock, so callers never read the string while another thread
    // changes it.
    std::lock_guard lock(activeAdUnitMutex);
    return activeAdUnit;
}

void FullscreenAdListener::SetActiveAdUnit(const std::string& adUnit) {
    std::lock_guard lock(activeAdUnitMutex);
    activeAdUnit = adUnit;
}

void FullscreenAdListener::ClearActiveAdUnit() {
    std::lock_guard lock(activeAdUnitMutex);
    activeAdUnit.clear();
}

void FullscreenAdListener::ClearActiveAdUnitIf(const std::string& adUnit) {
    std::lock_guard lock(activeAdUnitMutex);
    // Comparing and clearing under one lock keeps a newer unit: if "a" closes after "b" was set,
    // "b" stays.
    if (activeAdUnit == adUnit) activeAdUnit.clear();
}

void FullscreenAdListener::HandleAdEvent(const std::string& type, const std::string&) {
    // One copy serves the whole event, and the lock is already released when handlers run, so they
    // may set the next unit themselves.
    const std::string adUnit = ActiveAdUnit();
    if (IsBlank(adUnit)) return;
    if (type == "reward_earned") {
        completed.Raise(adUnit);
    } else if (type == "shown") {
        shown.Raise(adUnit);
    } else if (type == "click") {
        clicked.Raise(adUnit);
    } else if (type == "autoplay_blocked") {
        autoplayBlocked.Raise(adUnit);
        // Blocked autoplay and close end the showing, so the unit is cleared, but only after
        // handlers were told. The other events leave it, since more may follow.
        ClearActiveAdUnitIf(adUnit);
    } else if (type == "close") {
        closed.Raise(adUnit);
        ClearActiveAdUnitIf(adUnit);
    }
}

// ---- rewarded ----

void RewardedAdListener::HandleAdEvent(const std::string& type, const std::string&) {
    // Unlike the fullscreen listener, this one keeps no unit, so its events carry no argument and
    // are never dropped for lack of one.
    if (type == "reward_earned")
        completed.Raise();
    else if (type == "shown")
        shown.Raise();
    else if (type == "click")
        clicked.Raise();
    else if (type == "autoplay_blocked")
        autoplayBlocked.Raise();
    else if (type == "close")
        closed.Raise();
}

}  // namespace Vantorin::Advertisements::OpenRtb
