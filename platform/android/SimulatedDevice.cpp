/*
 * Simulates the Android objects an app reaches through its current activity and main looper:
 * package name, package manager, intents and the uncaught-exception handler. InstallDeviceClasses
 * builds these objects once, and their methods look up the shared, mutex-guarded DeviceState when
 * called, so a test can change the device after installation. Test callbacks, the exception hook
 * and the activity starters, are copied under the lock and run after it is released. An uncaught
 * exception is recorded first, then goes to the hook or, without one, ends the process.
 */
#include "platform/android/SimulatedDevice.h"

#include "platform/android/DisplayClasses.h"
#include "platform/core/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace Engine::Android {

namespace {

struct DeviceState {
    std::mutex mutex;
    // While none is set, the application's own identifier is reported.
    std::optional<std::string> packageName;
    std::shared_ptr<SimulatedBundle> intentExtras;
    std::vector<std::string> installedPackages;
    // When set, launch-intent lookups throw a SecurityException with this message, whatever is
    // installed.
    std::optional<std::string> packageManagerFailure;
    SimulatedDevice::UncaughtExceptionHook hook;
    std::vector<UncaughtException> uncaught;
    // Keyed by the target class name of an intent; one starter per class.
    std::map<std::string, SimulatedDevice::ActivityStarter> starters;
};

DeviceState& Device() {
    static DeviceState state;
    return state;
}

std::string PackageName() {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    return device.packageName ? *device.packageName : Application::identifier();
}

// Turns the handler's two Java arguments into plain data and copes with null for either. A
// JavaException from getName is swallowed, leaving the thread name at its default, so that trouble
// with the thread object can't hide the exception being reported.
UncaughtException Describe(const JavaValue& thread, const JavaValue& exception) {
    UncaughtException described;
    if (auto threadObject = thread.AsObject()) {
        try {
            described.threadName = threadObject->Invoke("getName", {}).AsString();
        } catch (const JavaException&) {}
    }
    const auto object = exception.AsObject();
    // The more specific type is tried first, since a throwable would also fit the general object
    // branch and lose its separate message. For a null object the cast gives null and both
    // branches are passed over.
    if (const auto* throwable = dynamic_cast<SimulatedThrowable*>(object.get())) {
        described.exceptionClass = throwable->className;
        described.message = throwable->Message().value_or("");
    } else if (object) {
        described.exceptionClass = object->className;
        described.message = object->ToString();
    } else {
        // Throwing null in Java raises a NullPointerException, so a null exception is described as
        // one.
        described.exceptionClass = "java.lang.NullPointerException";
    }
    return described;
}

void HandleUncaught(const std::vector<JavaValue>& args) {
    ExpectArguments("uncaughtException", args, {JavaKind::Object, JavaKind::Object});
    const auto exception = Describe(args[0], args[1]);
    SimulatedDevice::UncaughtExceptionHook hook;
    {
        auto& device = Device();
        std::lock_guard lock(device.mutex);
        // Recorded before the hook is called, so the hook finds this exception in
        // UncaughtExceptions. The hook runs on a copy outside the lock, because that call takes
        // the same non-recursive mutex.
        device.uncaught.push_back(exception);
        hook = device.hook;
    }
    if (hook)
        hook(exception);
    else
        SimulatedDevice::EndProcessAsCrash(exception);
}

// The handler is created once and captured, so repeated getUncaughtExceptionHandler calls return
// the same object.
std::shared_ptr<SimulatedObject> MakeMainThread() {
    auto handler = std::make_shared<SimulatedObject>("java.lang.Thread$UncaughtExceptionHandler");
    handler->methods["uncaughtException"] = [](const std::vector<JavaValue>& args) {
        HandleUncaught(args);
        return JavaValue();
    };
    auto thread = std::make_shared<SimulatedObject>("java.lang.Thread");
    thread->methods["getName"] = [](const std::vector<JavaValue>&) { return JavaValue("main"); };
    thread->methods["getUncaughtExceptionHandler"] = [handler](const std::vector<JavaValue>&) {
        return JavaValue(handler);
    };
    return thread;
}

// A scripted failure comes first, then the lookup. A package not in the list yields an empty
// JavaValue rather than an exception, and that includes the app's own package: only names given to
// SetInstalledPackages count as installed.
JavaValue LaunchIntentFor(const std::vector<JavaValue>& args) {
    ExpectArguments("getLaunchIntentForPackage", args, {JavaKind::String});
    const std::string packageName = args[0].AsString();
    {
        auto& device = Device();
        std::lock_guard lock(device.mutex);
        if (device.packageManagerFailure)
            throw JavaException("java.lang.SecurityException", *device.packageManagerFailure);
        if (std::find(device.installedPackages.begin(), device.installedPackages.end(), packageName) ==
            device.installedPackages.end())
            return JavaValue();
    }
    auto intent = std::make_shared<SimulatedObject>("android.content.Intent");
    intent->methods["getPackage"] = [packageName](const std::vector<JavaValue>&) { return JavaValue(packageName); };
    return JavaValue(intent);
}

JavaValue StartActivity(const std::vector<JavaValue>& args) {
    ExpectArguments("startActivity", args, {JavaKind::Object});
    // The cast gives null both for a null argument and for an object that isn't a SimulatedIntent,
    // so either ends in the exception below.
    const auto intent = std::dynamic_pointer_cast<SimulatedIntent>(args[0].AsObject());
    if (!intent) throw JavaException("java.lang.NullPointerException", "startActivity without an intent");
    SimulatedDevice::ActivityStarter starter;
    {
        auto& device = Device();
        std::lock_guard lock(device.mutex);
        // TargetClass locks the intent while the device lock is held. The intent's own methods
        // don't take the device lock, and must not start to, or two threads could block each
        // other.
        if (const auto found = device.starters.find(intent->TargetClass()); found != device.starters.end())
            starter = found->second;
    }
    if (!starter)
        throw JavaException("android.content.ActivityNotFoundException",
                            "Unable to find explicit activity class " + intent->TargetClass());
    // Runs on the calling thread before startActivity returns, with the device lock released so
    // that the starter can use SimulatedDevice. An exception from it reaches the caller.
    starter(*intent);
    return JavaValue();
}

// The activity, its package manager and its window manager are created once and shared by later
// calls. Package name and extras are read at each call instead, so setting them after installation
// still takes effect.
std::shared_ptr<SimulatedObject> MakeActivity() {
    auto activity = std::make_shared<SimulatedObject>("android.app.Activity");
    activity->methods["startActivity"] = StartActivity;
    activity->methods["getPackageName"] = [](const std::vector<JavaValue>&) { return JavaValue(PackageName()); };
    activity->methods["getIntentExtras"] = [](const std::vector<JavaValue>&) {
        auto& device = Device();
        std::lock_guard lock(device.mutex);
        return JavaValue(device.intentExtras);
    };
    auto packageManager = std::make_shared<SimulatedObject>("android.content.pm.PackageManager");
    packageManager->methods["getLaunchIntentForPackage"] = LaunchIntentFor;
    activity->methods["getPackageManager"] = [packageManager](const std::vector<JavaValue>&) {
        return JavaValue(packageManager);
    };
    const JavaValue windowManager = detail::MakeWindowManager();
    activity->methods["getWindowManager"] = [windowManager](const std::vector<JavaValue>&) { return windowManager; };
    return activity;
}

}  // namespace

// The lambdas hold a raw this and are stored in the object itself, so they must not be copied into
// another object that outlives it. They return shared_from_this for chained calls, which requires
// the intent to be owned by a shared_ptr, as the registered constructor arranges.
SimulatedIntent::SimulatedIntent() : SimulatedObject("android.content.Intent") {
    methods["setClass"] = [this](const std::vector<JavaValue>& args) {
        ExpectArguments("setClass", args, {JavaKind::Object, JavaKind::Object});
        const auto type = args[1].AsObject();
        // The object must be a Java class object, whose getName then supplies the target; a plain
        // string or an instance of the activity won't do.
        if (!type || type->className != "java.lang.Class")
            throw JavaException("java.lang.IllegalArgumentException", "setClass takes a class");
        std::lock_guard lock(mutex_);
        targetClass_ = type->Invoke("getName", {}).AsString();
        return JavaValue(shared_from_this());
    };
    methods["putExtra"] = [this](const std::vector<JavaValue>& args) {
        // Covers two overloads, a boolean or a string value. A wrong argument count or another
        // kind falls to the string check, which reports the mismatch.
        if (args.size() == 2 && args[1].Kind() == JavaKind::Boolean)
            ExpectArguments("putExtra", args, {JavaKind::String, JavaKind::Boolean});
        else
            ExpectArguments("putExtra", args, {JavaKind::String, JavaKind::String});
        std::lock_guard lock(mutex_);
        const std::string key = args[0].AsString();
        // A linear search keeps the extras in the order their keys were first added, and a
        // repeated key replaces the value in place: a=x, b=y, a=z leaves a=z, b=y.
        const auto same =
            std::find_if(extras_.begin(), extras_.end(), [&key](const auto& extra) { return extra.first == key; });
        if (same != extras_.end())
            same->second = args[1];
        else
            extras_.emplace_back(key, args[1]);
        return JavaValue(shared_from_this());
    };
}

std::string SimulatedIntent::TargetClass() const {
    std::lock_guard lock(mutex_);
    return targetClass_;
}

std::vector<std::pair<std::string, JavaValue>> SimulatedIntent::Extras() const {
    std::lock_guard lock(mutex_);
    return extras_;
}

void SimulatedDevice::SetActivityStarter(const std::string& className, ActivityStarter starter) {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    // A second starter for the same class replaces the first.
    device.starters[className] = std::move(starter);
}

void SimulatedDevice::SetPackageName(std::string packageName) {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    device.packageName = std::move(packageName);
}

void SimulatedDevice::SetIntentExtras(std::shared_ptr<SimulatedBundle> extras) {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    device.intentExtras = std::move(extras);
}

void SimulatedDevice::SetInstalledPackages(std::vector<std::string> packageNames) {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    device.installedPackages = std::move(packageNames);
}

void SimulatedDevice::SetPackageManagerFailure(std::optional<std::string> message) {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    device.packageManagerFailure = std::move(message);
}

void SimulatedDevice::SetUncaughtExceptionHook(UncaughtExceptionHook hook) {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    device.hook = std::move(hook);
}

std::vector<UncaughtException> SimulatedDevice::UncaughtExceptions() {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    return device.uncaught;
}

// Does not return. _Exit skips destructors and atexit handlers and need not flush open streams, so
// the message is flushed by hand first.
void SimulatedDevice::EndProcessAsCrash(const UncaughtException& exception) {
    std::fprintf(stderr, "FATAL EXCEPTION: %s: %s: %s\n", exception.threadName.c_str(),
                 exception.exceptionClass.c_str(), exception.message.c_str());
    std::fflush(stderr);
    std::_Exit(CrashExitCode);
}

// Starters are left registered. With the hook gone, the next uncaught exception ends the process,
// so a test that expects one sets its hook after this.
void SimulatedDevice::Reset() {
    auto& device = Device();
    std::lock_guard lock(device.mutex);
    device.packageName.reset();
    device.intentExtras.reset();
    device.installedPackages.clear();
    device.packageManagerFailure.reset();
    device.hook = nullptr;
    device.uncaught.clear();
    // Called with the device lock still held, so it must not call back into SimulatedDevice.
    SimulatedDisplay::Reset();
}

namespace detail {

// The lambdas own the objects they return through shared pointers, which keeps looper and thread
// alive as long as they are registered. The activity is built here and stored as a static field
// value, so code reading currentActivity gets this one activity.
void InstallDeviceClasses() {
    auto mainThread = MakeMainThread();
    auto looper = std::make_shared<SimulatedObject>("android.os.Looper");
    looper->methods["getThread"] = [mainThread](const std::vector<JavaValue>&) { return JavaValue(mainThread); };
    SimulatedClasses::RegisterStatic("android.os.Looper", "getMainLooper",
                                     [looper](const std::vector<JavaValue>&) { return JavaValue(looper); });
    SimulatedClasses::RegisterStaticField(PlayerClassName, "currentActivity", JavaValue(MakeActivity()));
    SimulatedClasses::RegisterConstructor("android.content.Intent",
                                          [](const std::vector<JavaValue>& args) -> std::shared_ptr<SimulatedObject> {
                                              ExpectArguments("<init>", args, {});
                                              // The type matters: startActivity accepts only a
                                              // SimulatedIntent, and setClass and putExtra are
                                              // defined in its constructor.
                                              return std::make_shared<SimulatedIntent>();
                                          });
    InstallDisplayClasses();
}

}  // namespace detail

}  // namespace Engine::Android
