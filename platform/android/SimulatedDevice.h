#pragma once

#include "platform/android/BuiltInClasses.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Android {

// The engine's Android player class. Its static field "currentActivity" is the app's activity, which
// answers getPackageName() (the application identifier), getIntentExtras() (the launch intent's
// extras, a Bundle, or null), getPackageManager(), whose getLaunchIntentForPackage(String) gives an
// "android.content.Intent" (getPackage() names the package) for an installed package and null for
// any other, and getWindowManager(), whose default display fills display metrics (DisplayClasses.h).
inline constexpr const char* PlayerClassName = "engine.android.EnginePlayer";

// "android.content.Intent" made by its constructor: setClass(context, class) names the activity to
// start, putExtra(String, String) and putExtra(String, boolean) add extras in order (a repeated key
// replaces its value in place).
class SimulatedIntent : public SimulatedObject {
public:
    SimulatedIntent();
    // The class setClass named; empty before.
    std::string TargetClass() const;
    std::vector<std::pair<std::string, JavaValue>> Extras() const;

private:
    mutable std::mutex mutex_;
    std::string targetClass_;
    std::vector<std::pair<std::string, JavaValue>> extras_;
};

// An exception that reached the uncaught-exception handler of a thread.
struct UncaughtException {
    std::string threadName;
    std::string exceptionClass;
    std::string message;  // empty when the exception had none
};

// The simulated device around the app: its activity and launch intent, and its main thread.
// "android.os.Looper".getMainLooper().getThread() is the main thread ("main"); its
// getUncaughtExceptionHandler() answers uncaughtException(thread, exception) by recording the
// exception and then running the uncaught-exception hook. In the app that hook ends the process as a
// crash (one line on stderr, exit code CrashExitCode); tests set their own.
class SimulatedDevice {
public:
    using UncaughtExceptionHook = std::function<void(const UncaughtException&)>;
    static constexpr int CrashExitCode = 134;

    // getPackageName(): the application identifier unless a test set another.
    static void SetPackageName(std::string packageName);
    // getIntentExtras(): null unless set.
    static void SetIntentExtras(std::shared_ptr<SimulatedBundle> extras);

    // The packages getLaunchIntentForPackage can launch; none unless set.
    static void SetInstalledPackages(std::vector<std::string> packageNames);
    // While set, getLaunchIntentForPackage throws a java.lang.SecurityException with the message.
    static void SetPackageManagerFailure(std::optional<std::string> message);

    // The activity's startActivity(intent) runs the starter of the intent's target class, when one is
    // set (simulations of the app's activities set theirs once; Reset keeps them).
    using ActivityStarter = std::function<void(const SimulatedIntent& intent)>;
    static void SetActivityStarter(const std::string& className, ActivityStarter starter);

    // An empty hook puts back the app's, EndProcessAsCrash.
    static void SetUncaughtExceptionHook(UncaughtExceptionHook hook);
    static std::vector<UncaughtException> UncaughtExceptions();
    [[noreturn]] static void EndProcessAsCrash(const UncaughtException& exception);

    // Back to the desktop device: the identifier as package name, no extras, no installed packages, the
    // app's hook.
    static void Reset();
};

}  // namespace Engine::Android
