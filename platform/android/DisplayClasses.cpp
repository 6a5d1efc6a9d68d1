/*
 * Screen density travels from one shared, mutex-guarded state into the metrics object that the
 * caller passes to getMetrics. Tests change that state through SimulatedDisplay, and the next
 * getMetrics call picks it up; metrics filled earlier keep their old numbers. The window manager
 * and display objects hold no density of their own.
 */
#include "platform/android/DisplayClasses.h"

#include <mutex>
#include <utility>

namespace Engine::Android {

namespace {

struct DisplayState {
    std::mutex mutex;
    float xdpi = SimulatedDisplay::DefaultDpi;
    float ydpi = SimulatedDisplay::DefaultDpi;
    std::optional<std::string> metricsFailure;
};

DisplayState& Display() {
    static DisplayState state;
    return state;
}

JavaValue GetMetrics(const std::vector<JavaValue>& args) {
    ExpectArguments("getMetrics", args, {JavaKind::Object});
    const auto metrics = args[0].AsObject();
    // The null test must come first, as the class name is read through the pointer. Null and an
    // object of another class end in the same exception.
    if (!metrics || metrics->className != SimulatedDisplay::MetricsClassName)
        throw JavaException("java.lang.NullPointerException", "getMetrics needs a DisplayMetrics");
    float xdpi = 0, ydpi = 0;
    {
        auto& display = Display();
        std::lock_guard lock(display.mutex);
        // Thrown before any field is written, so a failed call leaves the metrics as they were;
        // the guard releases the mutex on the way out.
        if (display.metricsFailure) throw JavaException("java.lang.RuntimeException", *display.metricsFailure);
        xdpi = display.xdpi;
        ydpi = display.ydpi;
    }
    // The fields are set from local copies after the lock is released, so the display mutex is
    // never held during a call into another object.
    metrics->SetField("xdpi", JavaValue(xdpi));
    metrics->SetField("ydpi", JavaValue(ydpi));
    return JavaValue();
}

}  // namespace

void SimulatedDisplay::SetDensity(float xdpi, float ydpi) {
    auto& display = Display();
    std::lock_guard lock(display.mutex);
    display.xdpi = xdpi;
    display.ydpi = ydpi;
}

// An empty string still counts as a failure, with an empty message; nullopt is what turns it off.
void SimulatedDisplay::SetMetricsFailure(std::optional<std::string> message) {
    auto& display = Display();
    std::lock_guard lock(display.mutex);
    display.metricsFailure = std::move(message);
}

void SimulatedDisplay::Reset() {
    auto& display = Display();
    std::lock_guard lock(display.mutex);
    display.xdpi = display.ydpi = DefaultDpi;
    display.metricsFailure.reset();
}

namespace detail {

JavaValue MakeWindowManager() {
    auto defaultDisplay = std::make_shared<SimulatedObject>("android.view.Display");
    defaultDisplay->methods["getMetrics"] = GetMetrics;
    auto windowManager = std::make_shared<SimulatedObject>("android.view.WindowManager");
    // The captured pointer keeps the display alive as long as the window manager, and repeated
    // calls return the same display.
    windowManager->methods["getDefaultDisplay"] = [defaultDisplay](const std::vector<JavaValue>&) {
        return JavaValue(defaultDisplay);
    };
    return JavaValue(windowManager);
}

void InstallDisplayClasses() {
    SimulatedClasses::RegisterConstructor(SimulatedDisplay::MetricsClassName, [](const std::vector<JavaValue>& args) {
        ExpectArguments("<init>", args, {});
        auto metrics = std::make_shared<SimulatedObject>(SimulatedDisplay::MetricsClassName);
        // A fresh DisplayMetrics reads zero until a display fills it.
        metrics->SetField("xdpi", JavaValue(0.0f));
        metrics->SetField("ydpi", JavaValue(0.0f));
        return metrics;
    });
}

}  // namespace detail

}  // namespace Engine::Android
