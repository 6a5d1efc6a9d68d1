/*
 * Passes a new Java exception straight to the handler of the main looper's thread, without
 * throwing it.
 */
#include "sdk/foundation/testmenu/TestCrash.h"

#include "platform/android/AndroidBridge.h"

#include <string>

namespace Vantorin::Native {

void RunAndroidCrashTest() {
    using namespace ::Engine::Android;
    const std::string message = "This is a test crash, ignore.";
    JavaObject exception = JavaObject::New("java.lang.Exception", {message});
    // Asking the main looper gives the main thread, whichever thread is calling.
    JavaObject thread = JavaClass("android.os.Looper").CallStaticObject("getMainLooper").CallObject("getThread");
    JavaObject handler = thread.CallObject("getUncaughtExceptionHandler");
    handler.Call("uncaughtException", {thread, exception});
}

}  // namespace Vantorin::Native
