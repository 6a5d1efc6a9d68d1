#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// The kind of device the app runs on; the desktop run is Desktop, tests set the others.
enum class DevicePlatform { Desktop, Android, iOS, AppleTV };
// The platform as log lines and the tester panels name it.
const char* DevicePlatformName(DevicePlatform platform);

// The frame loop and the application's state. The clock comes from outside: the app passes the real
// time of each frame, a test host passes a fake one.
class Application {
public:
    // One full frame: Time::BeginFrame, BeginFrame hooks, pending Starts, fixed steps (FixedUpdate, then
    // FixedUpdate hooks, each step), Update then Update hooks, LateUpdate then LateUpdate hooks,
    // deferred destruction, EndOfFrame hooks, pending scene loads and unloads, then a requested quit.
    static void Step(double realDeltaSeconds);
    static bool isInFrame();

    // A frame counts at most this much real time towards scaled time (and so the fixed steps), before
    // the time scale applies; the rest of a longer frame is dropped so that a stall never snowballs.
    // Unscaled and real time take the whole frame. Default 1/3 s.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    // Asks to quit: at the end of the current frame, or at once outside a frame. Quitting raises
    // OnApplicationQuit on the components, then the quitting handlers, once.
    static void Quit();
    static bool isQuitRequested();
    static bool isQuitting();
    using HandlerId = std::uint64_t;
    static HandlerId AddQuittingHandler(std::function<void()> handler);
    static void RemoveQuittingHandler(HandlerId id);

    // Focus and pause as the platform reports them; a change raises OnApplicationFocus /
    // OnApplicationPause on the components.
    static void SetFocus(bool focused);
    static bool isFocused();
    static void SetPaused(bool paused);
    static bool isPaused();

    // Folders, set by the app at start-up (test hosts set their own): the persistent data folder
    // (saves, preferences), the app's data folder (its shipped content), the temporary cache, and the
    // streaming assets (packaged files read as they are; on the desktop a folder under the data folder).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static const std::string& dataPath();
    static void SetDataPath(std::string path);
    static const std::string& temporaryCachePath();
    static void SetTemporaryCachePath(std::string path);
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // Running without a display (the headless run).
    static bool isBatchMode();
    static void SetBatchMode(bool batchMode);

    static DevicePlatform platform();
    static void SetPlatform(DevicePlatform platform);
    static bool isEditor() { return false; }
    static bool isPlaying() { return true; }
    // Product name, version and identifier, read by the app from its data folder at start-up.
    static const std::string& identifier();
    static void SetIdentifier(std::string id);
    static const std::string& version();
    static void SetVersion(std::string version);
    static const std::string& productName();
    static void SetProductName(std::string name);
    // Who made the app and what installed it ("" when installed by hand); whether it runs on a phone.
    static const std::string& companyName();
    static void SetCompanyName(std::string name);
    static const std::string& installerName();
    static void SetInstallerName(std::string name);
    static bool isMobilePlatform();
    // A development build (debug symbols, developer checks); release builds report false.
    static bool isDebugBuild();
    static void SetDebugBuild(bool debugBuild);
    // The engine's own version.
    static const std::string& engineVersion();
    static void SetEngineVersion(std::string version);
    // The file the engine console is written to, when there is one.
    static const std::string& consoleLogPath();
    static void SetConsoleLogPath(std::string path);
    // Whether the engine's developer console overlay is shown (a development build shows it on errors).
    static bool isDeveloperConsoleVisible();
    static void SetDeveloperConsoleVisible(bool visible);
    // -1: as fast as the frame loop likes.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Destroys every object of every scene (their OnDisable and OnDestroy run); the app calls it after
    // quitting.
    static void Shutdown();
    // Back to the state at start-up: objects destroyed, clocks reset, pending work dropped, an empty
    // stand-in active scene of that name (no scene loaded yet, so the first-scene hooks run again),
    // no load hooks or scene-loaded handlers, focus on, no quit, no quitting handlers, the built-in
    // application values (desktop, not batch mode, no folders). For test hosts.
    static void ResetForTests(std::string standInSceneName = "Untitled");
};

}  // namespace Engine
