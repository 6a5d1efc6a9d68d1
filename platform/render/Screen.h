#pragma once

#include "platform/core/Rect.h"

#include <optional>

namespace Engine::Render {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
// How the device is physically held, apart from the orientation setting of the screen.
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

// The screen the game draws to, in pixels. Without a window (headless, tests) it is whatever was set,
// 1920 x 1080 landscape at 160 dpi at start; a window sets its own size here.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static ScreenOrientation orientation();
    static DeviceOrientation deviceOrientation();
    // The part of the screen free of notches and rounded corners, in pixels with y counted from the
    // bottom. The whole screen unless one was set.
    static Rect safeArea();

    // Sizes below 1 pixel are taken as 1.
    static void SetResolution(int width, int height);
    // Taken as given, 0 and below too: readers decide what an unknown density means.
    static void SetDpi(float dpi);
    static void SetOrientation(ScreenOrientation orientation);
    static void SetDeviceOrientation(DeviceOrientation orientation);
    // None: the whole screen again, whatever its size.
    static void SetSafeArea(std::optional<Rect> area);
    // Back to the start-up values.
    static void Reset();
};

}  // namespace Engine::Render
