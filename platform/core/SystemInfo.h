#pragma once

#include <string>

namespace Engine {

// Facts about the device and its graphics, read once at start-up (the desktop window fills in the graphics
// values from its context; without a window they name no device). Settable, so tests can pose as a phone.
class SystemInfo {
public:
    static const std::string& operatingSystem();
    static void SetOperatingSystem(std::string text);
    // The language of the system, by its English name ("English").
    static const std::string& systemLanguage();
    static void SetSystemLanguage(std::string name);
    // The device's model as its maker names it ("Pixel 8"); the desktop run names the machine kind.
    static const std::string& deviceModel();
    static void SetDeviceModel(std::string model);
    static int systemMemorySizeMB();
    static void SetSystemMemorySizeMB(int megabytes);

    static const std::string& graphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);
    // The graphics API in use ("OpenGLCore", "Null" without a window) and its version text.
    static const std::string& graphicsApi();
    static void SetGraphicsApi(std::string name);
    static const std::string& graphicsApiVersion();
    static void SetGraphicsApiVersion(std::string text);
    // 0 or less: not known.
    static int graphicsMemorySizeMB();
    static void SetGraphicsMemorySizeMB(int megabytes);
    static int graphicsShaderLevel();
    static void SetGraphicsShaderLevel(int level);
    static bool supportsComputeShaders();
    static void SetSupportsComputeShaders(bool supported);
    static int maxTextureSize();
    static void SetMaxTextureSize(int pixels);

    // Back to what this machine reports, without graphics.
    static void ResetForTests();
};

}  // namespace Engine
