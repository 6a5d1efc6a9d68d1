/*
 * Decides whether a promoted game is missing from the device by asking Android's package manager,
 * over the Java bridge, for a launch intent for its package. AdFilterAndroid looks in its
 * additional set only after the device has said no; LocalAdFilter stops at the device's answer.
 * Both log an exception as a warning and then answer true, so the ad stays allowed.
 */
#include "sdk/crosspromo/AdFilterAndroid.h"

#include "platform/android/AndroidBridge.h"
#include "platform/android/SimulatedDevice.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>

namespace Vantorin::CrossPromo {

namespace {

void WarnCheckFailed(const char* filter, const std::exception& error) {
    Log::WarningFormat("Caught exception in {0} while attempting to check if an app is installed! Exception {1}",
                       filter, std::string(error.what()));
}

}  // namespace

bool AdFilterAndroid::HasLaunchIntent(const std::string& packageName) {
    const ::Engine::Android::JavaClass player(::Engine::Android::PlayerClassName);
    const ::Engine::Android::JavaObject activity = player.GetStaticObject("currentActivity");
    const ::Engine::Android::JavaObject packageManager = activity.CallObject("getPackageManager");
    const ::Engine::Android::JavaObject intent = packageManager.CallObject("getLaunchIntentForPackage", {packageName});
    // A null intent counts as not installed, so a package that is present but has nothing to
    // launch does too.
    return !intent.IsNull();
}

bool AdFilterAndroid::IsTargetAppNotInstalled(const IAdFilterArgs& args) {
    try {
        if (HasLaunchIntent(args.BundleId())) return false;
        // From keeps the bundle id and numeric id, the two fields the set compares, so both must
        // match.
        return !additionalFilter_.contains(AdFilterArgs::From(args));
    } catch (const std::exception& error) {
        WarnCheckFailed("AdFilterAndroid", error);
        return true;
    }
}

bool LocalAdFilter::IsTargetAppNotInstalled(const IAdFilterArgs& args) {
    try {
        return !AdFilterAndroid::HasLaunchIntent(args.BundleId());
    } catch (const std::exception& error) {
        WarnCheckFailed("LocalAdFilter", error);
        return true;
    }
}

}  // namespace Vantorin::CrossPromo
