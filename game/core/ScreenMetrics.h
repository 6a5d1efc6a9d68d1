#pragma once

namespace Tollmere {

// The screen size in pixels as the app's window reports it; 1920 x 1080 until it does.
class ScreenMetrics {
public:
    static int width() { return Size().width; }
    static int height() { return Size().height; }
    static void Set(int width, int height) { Size() = {width, height}; }

private:
    struct Pixels {
        int width = 1920;
        int height = 1080;
    };
    static Pixels& Size() {
        static Pixels pixels;
        return pixels;
    }
};

}  // namespace Tollmere
