#pragma once

#include "platform/android/AndroidBridge.h"

#include <optional>
#include <string>

// The display facts of the simulated device: the activity's getWindowManager().getDefaultDisplay()
// fills an "android.util.DisplayMetrics" (made by its constructor) through getMetrics(metrics), which
// sets its float fields "xdpi" and "ydpi" (the screen's size in pixels is the engine's). The desktop
// device has a 420 dpi screen, so the engine's screen sizes read as a phone; tests set other densities
// or make getMetrics fail.
namespace Engine::Android {

class SimulatedDisplay {
public:
    static constexpr const char* MetricsClassName = "android.util.DisplayMetrics";
    static constexpr float DefaultDpi = 420.0f;

    // The physical pixels per inch across (x) and down (y) the screen.
    static void SetDensity(float xdpi, float ydpi);
    // While set, getMetrics throws a java.lang.RuntimeException with the message.
    static void SetMetricsFailure(std::optional<std::string> message);
    // Back to the desktop device's display.
    static void Reset();
};

namespace detail {
// The activity's window manager; SimulatedDevice hands it out.
JavaValue MakeWindowManager();
void InstallDisplayClasses();
}  // namespace detail

}  // namespace Engine::Android
