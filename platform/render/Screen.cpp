/*
 * Holds the size, density, orientations and safe area of the screen in file-level variables behind
 * static getters and setters. The setters store what they are given, apart from SetResolution,
 * which raises sizes below 1. Nobody is told of a change; readers see it the next time they ask.
 */
#include "platform/render/Screen.h"

namespace Engine::Render {
namespace {
constexpr int kDefaultWidth = 1920, kDefaultHeight = 1080;
constexpr float kDefaultDpi = 160.0f;
int w = kDefaultWidth, h = kDefaultHeight;
float density = kDefaultDpi;
ScreenOrientation facing = ScreenOrientation::LandscapeLeft;
DeviceOrientation held = DeviceOrientation::LandscapeLeft;
std::optional<Rect> safe;
}  // namespace

int Screen::width() { return w; }
int Screen::height() { return h; }
float Screen::dpi() { return density; }
ScreenOrientation Screen::orientation() { return facing; }
DeviceOrientation Screen::deviceOrientation() { return held; }
// The fallback is built on each call, so it follows a later SetResolution; an area that was set
// does not.
Rect Screen::safeArea() { return safe.value_or(Rect(0, 0, static_cast<float>(w), static_cast<float>(h))); }

void Screen::SetResolution(int width, int height) {
    w = width < 1 ? 1 : width;
    h = height < 1 ? 1 : height;
}

// Kept as given: a device may report 0 (unknown) or worse, and callers have rules for that.
void Screen::SetDpi(float dpi) { density = dpi; }
void Screen::SetOrientation(ScreenOrientation orientation) { facing = orientation; }
void Screen::SetDeviceOrientation(DeviceOrientation orientation) { held = orientation; }
void Screen::SetSafeArea(std::optional<Rect> area) { safe = area; }

// Repeats the initial values above, so the two have to be changed together.
void Screen::Reset() {
    w = kDefaultWidth;
    h = kDefaultHeight;
    density = kDefaultDpi;
    facing = ScreenOrientation::LandscapeLeft;
    held = DeviceOrientation::LandscapeLeft;
    safe.reset();
}

}  // namespace Engine::Render
