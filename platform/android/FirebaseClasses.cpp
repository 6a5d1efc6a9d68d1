/*
 * Analytics and crash reporting calls are answered by checking the arguments and returning null,
 * with getInstance and getAppInstanceId as the exceptions. An app instance id request needs a
 * listener set beforehand on the shared analytics object; the id is then read from the
 * mutex-guarded state and sent through PlatformThread. InstallFirebaseClasses registers both
 * classes and puts the id back to its desktop default.
 */
#include "platform/android/FirebaseClasses.h"

#include "platform/android/PlatformThread.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Engine::Android {

namespace {

struct FirebaseState {
    std::mutex mutex;
    std::string appInstanceId = SimulatedFirebaseAnalytics::DesktopAppInstanceId;
};

FirebaseState& State() {
    static FirebaseState state;
    return state;
}

// Serves the calls that have no effect here: a wrong argument list is still reported by
// ExpectArguments, and a matching one just yields null.
JavaValue Accept(std::string_view method, const std::vector<JavaValue>& args, std::initializer_list<JavaKind> kinds) {
    ExpectArguments(method, args, kinds);
    return {};
}

void InstallAnalytics() {
    const std::string name = SimulatedFirebaseAnalytics::ClassName;
    // One object is made per install and captured by getInstance, so a listener set through one
    // getInstance result is seen through the next. Installing again makes a new object, which has
    // no listener yet.
    auto analytics = std::make_shared<SimulatedObject>(name);
    SimulatedClasses::RegisterStatic(name, "getInstance", [analytics](const std::vector<JavaValue>& args) {
        ExpectArguments("getInstance", args, {});
        return JavaValue(analytics);
    });
    SimulatedClasses::RegisterMethod(name, "setEngineProxyListener",
                                     [](SimulatedObject& self, const std::vector<JavaValue>& args) {
                                         ExpectArguments("setEngineProxyListener", args, {JavaKind::Object});
                                         self.SetField("listener", args[0]);
                                         return JavaValue();
                                     });
    SimulatedClasses::RegisterMethod(
        name, "getAppInstanceId", [](SimulatedObject& self, const std::vector<JavaValue>& args) {
            ExpectArguments("getAppInstanceId", args, {});
            const auto listener = self.Field("listener");
            // Covers both a listener that was never set and one set to null. The request then ends
            // quietly, with no answer later.
            if (!listener || listener->IsNull()) return JavaValue();
            std::string id;
            {
                auto& state = State();
                std::lock_guard lock(state.mutex);
                // The id is copied at the time of the request, so a SetAppInstanceId made before
                // the answer arrives does not change that answer. The inner scope releases the
                // mutex before the listener call is handed over.
                id = state.appInstanceId;
            }
            PlatformThread::CallListener(listener->AsObject(), "AppInstanceIdReceived", {JavaValue(id)}, 1);
            return JavaValue();
        });
    SimulatedClasses::RegisterStatic(name, "logEvent", [](const std::vector<JavaValue>& args) {
        // Two arguments select the form with an object of parameters. Any other count is checked
        // against the form with the name alone, so three arguments are reported as a mismatch with
        // that one.
        if (args.size() == 2) return Accept("logEvent", args, {JavaKind::String, JavaKind::Object});
        return Accept("logEvent", args, {JavaKind::String});
    });
    SimulatedClasses::RegisterStatic(name, "setConsent", [](const std::vector<JavaValue>& args) {
        return Accept("setConsent", args, {JavaKind::Boolean});
    });
    SimulatedClasses::RegisterStatic(name, "setUserId", [](const std::vector<JavaValue>& args) {
        return Accept("setUserId", args, {JavaKind::String});
    });
    SimulatedClasses::RegisterStatic(name, "setUserProperty", [](const std::vector<JavaValue>& args) {
        return Accept("setUserProperty", args, {JavaKind::String, JavaKind::String});
    });
    SimulatedClasses::RegisterStatic(name, "setSessionTimeoutDuration", [](const std::vector<JavaValue>& args) {
        return Accept("setSessionTimeoutDuration", args, {JavaKind::Long});
    });
}

void InstallCrashlytics() {
    const std::string name = SimulatedFirebaseCrashlytics::ClassName;
    SimulatedClasses::RegisterStatic(name, "setCustomKey", [](const std::vector<JavaValue>& args) {
        // The second argument is matched against its own kind, so this line checks the key and the
        // count but leaves the value's kind open. The size test keeps args[1] from being read when
        // it does not exist.
        ExpectArguments("setCustomKey", args, {JavaKind::String, args.size() == 2 ? args[1].Kind() : JavaKind::String});
        const JavaKind kind = args[1].Kind();
        // Stands in for Java's overloads: String, null, Int, Float and Boolean pass, while a Long
        // or a Double, for example, is refused with its kind named in the message.
        if (kind != JavaKind::String && kind != JavaKind::Null && kind != JavaKind::Int && kind != JavaKind::Float &&
            kind != JavaKind::Boolean)
            throw JavaException("java.lang.IllegalArgumentException",
                                std::string("setCustomKey: no overload for ") + ToString(kind));
        return JavaValue();
    });
    SimulatedClasses::RegisterStatic(name, "logMessage", [](const std::vector<JavaValue>& args) {
        return Accept("logMessage", args, {JavaKind::String});
    });
    SimulatedClasses::RegisterStatic(name, "setUserId", [](const std::vector<JavaValue>& args) {
        return Accept("setUserId", args, {JavaKind::String});
    });
    SimulatedClasses::RegisterStatic(name, "reportException", [](const std::vector<JavaValue>& args) {
        return Accept("reportException", args, {JavaKind::String});
    });
    SimulatedClasses::RegisterStatic(name, "setCrashlyticsCollectionEnabled", [](const std::vector<JavaValue>& args) {
        return Accept("setCrashlyticsCollectionEnabled", args, {JavaKind::Boolean});
    });
}

}  // namespace

void SimulatedFirebaseAnalytics::SetAppInstanceId(std::string appInstanceId) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.appInstanceId = std::move(appInstanceId);
}

// Restores the id alone. The listener is a field of the analytics object and stays set.
void SimulatedFirebaseAnalytics::Reset() { SetAppInstanceId(DesktopAppInstanceId); }

namespace detail {

void InstallFirebaseClasses() {
    InstallAnalytics();
    InstallCrashlytics();
    // Makes a new install start from the default id, even if an earlier test had set another; the
    // state is static and outlives the registrations.
    SimulatedFirebaseAnalytics::Reset();
}

}  // namespace detail

}  // namespace Engine::Android
