// The tollmere executable: builds the game scene from data/ and runs the frame loop on the real clock
// until it is told to quit (--quit-after, SIGINT or SIGTERM, closing the window). It draws into a window
// when a display exists, and runs headless otherwise. SIGUSR1 and SIGUSR2 stand for the platform taking
// the focus away and giving it back.

#include "app/GameSceneTypes.h"
#include "game/core/GameDataSaver.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SystemBrowser.h"
#include "platform/core/TaskScheduler.h"
#include "platform/runtime/ThreadPool.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/ApplicationSetup.h"
#include "platform/storage/DataFolderLock.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/OpenRtbTypes.h"
#include "sdk/ads/AlmaxConfigNode.h"
#include "sdk/ads/businesslogic/BusinessLogicTypes.h"
#include "sdk/crosspromo/adsprovider/CrossPromoProviders.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/privacy/PrivacyTypes.h"
#include "sdk/tester/overlay/TesterGUIService.h"
#include "game/ui/SimpleCheatsFoldout.h"
#include "platform/window/AudioDevice.h"
#include "platform/window/DesktopWindow.h"
#include "platform/window/UiRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/window/FrameTimes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

volatile std::sig_atomic_t quitSignal = 0;
volatile std::sig_atomic_t focusLostSignal = 0;
volatile std::sig_atomic_t focusRegainedSignal = 0;

// Only flags here: the main loop acts on them between frames.
extern "C" void OnSignal(int signal) {
    switch (signal) {
        case SIGINT:
        case SIGTERM: quitSignal = 1; break;
        case SIGUSR1: focusLostSignal = 1; break;
        case SIGUSR2: focusRegainedSignal = 1; break;
        default: break;
    }
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) sigaction(s, &action, nullptr);
}

constexpr std::string_view kUsage =
    "Usage: tollmere [options]\n"
    "\n"
    "Runs the game: in a window when a display exists (W, A, S, D or the arrow keys move, the left\n"
    "mouse button is a finger, Escape is the back key; closing the window quits; sound plays through\n"
    "the default audio device, SDL_AUDIODRIVER picks another), headless and silent otherwise.\n"
    "\n"
    "Options:\n"
    "  --headless            run without a window, even where a display exists (nothing of the\n"
    "                        video system starts); without a display the game runs headless anyway\n"
    "  --window WxH          the window's size in pixels (default 1280x720; 2400x1080 for a wide\n"
    "                        phone, 720x1280 for portrait; at most 7680x4320)\n"
    "  --screenshot FILE     write the last frame drawn to FILE as a PNG when the game quits\n"
    "  --frame-stats         print the mean and 95th-percentile frame times when the game quits\n"
    "  --data-dir DIR        folder for saves and preferences (default: $XDG_DATA_HOME/tollmere,\n"
    "                        or ~/.local/share/tollmere); created if missing\n"
    "  --resources DIR       folder of the game's content (scenes, templates, tuning; default: the\n"
    "                        data/ folder of the source tree it was built from)\n"
    "  --quit-after SECONDS  quit cleanly after this many real seconds\n"
    "  --help                show this text\n"
    "\n"
    "Signals: SIGINT and SIGTERM quit cleanly; SIGUSR1 takes the focus away, SIGUSR2 gives it back.\n";

struct Options {
    bool help = false;
    bool headless = false;
    bool frameStats = false;
    int width = 1280, height = 720;
    std::optional<std::string> screenshot;
    std::optional<std::string> dataDir;
    std::optional<std::string> resources;
    std::optional<double> quitAfter;
};

// "1280x720": both sides from 1 to 16384 pixels.
bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const std::string& digits, int& out) {
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(digits);
        return out >= 1;
    };
    // An 8K screen at most, either way round: a bigger one is a typo that would take gigabytes.
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height) && std::max(width, height) <= 7680 &&
           std::min(width, height) <= 4320;
}

// Fills `options`; on a bad command line returns the message to show.
std::optional<std::string> Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return std::string(*inlineValue);
            if (i + 1 < argc) return std::string(argv[++i]);
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless" || arg == "--frame-stats") {
            if (inlineValue) return "option '" + std::string(arg) + "' takes no value";
            (arg == "--headless" ? options.headless : options.frameStats) = true;
        } else if (arg == "--window") {
            auto v = value();
            if (!v || !ParseSize(*v, options.width, options.height))
                return "option '--window' needs a size such as 1280x720" + (v ? ", not '" + *v + "'" : std::string());
        } else if (arg == "--screenshot") {
            auto v = value();
            if (!v || v->empty()) return "option '--screenshot' needs a file";
            options.screenshot = *v;
        } else if (arg == "--data-dir") {
            auto v = value();
            if (!v || v->empty()) return "option '--data-dir' needs a folder";
            options.dataDir = *v;
        } else if (arg == "--resources") {
            auto v = value();
            if (!v || v->empty()) return "option '--resources' needs a folder";
            options.resources = *v;
        } else if (arg == "--quit-after") {
            auto v = value();
            if (!v) return "option '--quit-after' needs a number of seconds";
            char* end = nullptr;
            double seconds = std::strtod(v->c_str(), &end);
            if (v->empty() || *end != '\0' || !(seconds >= 0.0) || seconds > 1e9)
                return "option '--quit-after' needs a number of seconds, not '" + *v + "'";
            options.quitAfter = seconds;
        } else {
            return "unknown option '" + std::string(argv[i]) + "'";
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "tollmere";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "tollmere";
    return std::nullopt;
}

// An engine writes its preferences when the app loses the focus and when it quits.
void SavePreferences() {
    if (auto status = Engine::Storage::Preferences::Save(); !status)
        Engine::Debug::LogError("Tollmere: preferences not saved: " + status.Error());
}

// One game per data folder: a second run on it would write over the first one's saves. Taking the
// lock also shows at once that the folder can be written.
std::optional<Engine::Storage::DataFolderLock> LockDataFolder(const std::filesystem::path& dataDir) {
    auto lock = Engine::Storage::DataFolderLock::Acquire(dataDir);
    if (!lock) {
        std::cerr << "tollmere: " << lock.Error() << '\n';
        return std::nullopt;
    }
    return std::move(lock).Value();
}

// What the game cannot start without, checked before the first frame can write anything: the game
// scene, and the template save its store falls back to.
std::optional<std::string> MissingStartContent(bool sceneLoaded) {
    if (!sceneLoaded) return "the game scene scenes/Game.json is missing or damaged";
    if (auto* saver = Tollmere::GameDataSaver::Instance())
        if (auto why = saver->CheckInitialSave()) return *why;
    return std::nullopt;
}

// The newest save must be on the disk before the game goes; false when it is not, or failed.
bool FinishSaves() {
    auto* saver = Tollmere::GameDataSaver::Instance();
    if (!saver) return true;
    const bool finished = saver->WaitForWrites(std::chrono::seconds(3));
    if (finished && saver->LastWriteFailed()) Engine::Debug::LogError("Tollmere: the last save failed");
    return finished && !saver->LastWriteFailed();
}

// The rate the loop sleeps to: the target frame rate, 60 when none is set.
int PacedFrameRate() {
    const int fps = Engine::Application::targetFrameRate();
    return fps > 0 ? fps : 60;
}

// The data folder (saves and preferences, locked for this run) and the game's content. Empty when
// the game cannot run; the reason is already on stderr.
std::optional<Engine::Storage::DataFolderLock> StartStorage(const Options& options) {
    using Engine::Application;
    using Engine::Debug;

    std::filesystem::path dataDir;
    if (options.dataDir) {
        dataDir = *options.dataDir;
    } else if (auto d = DefaultDataDir()) {
        dataDir = *d;
    } else {
        std::cerr << "tollmere: no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir\n";
        return std::nullopt;
    }
    // Creates the folder when missing.
    if (auto status = Engine::Storage::PersistentData::SetPath(dataDir); !status) {
        std::cerr << "tollmere: cannot use the data folder: " << status.Error() << '\n';
        return std::nullopt;
    }
    std::error_code ec;
    auto dataFolderLock = LockDataFolder(dataDir);
    if (!dataFolderLock) return std::nullopt;

    const std::filesystem::path content =
        options.resources ? std::filesystem::path(*options.resources) : std::filesystem::path(TOLLMERE_DATA_DIR);
    if (!std::filesystem::is_directory(content, ec)) {
        std::cerr << "tollmere: no game content in " << content.string() << " (pass --resources DIR)\n";
        return std::nullopt;
    }
    Engine::Storage::Resources::SetRoot(std::filesystem::absolute(content));
    Engine::Storage::AddressableContent::SetRoot(std::filesystem::absolute(content));
    if (auto status = Engine::Storage::ApplicationSetup::SetFolders(content, dataDir); !status)
        Debug::LogError("Tollmere: " + status.Error());
    Engine::Storage::ApplicationSetup::LoadSettings();
    Debug::Log("Tollmere: " + Application::productName() + " " + Application::version() + " (" +
               Application::identifier() + "); data " + Application::dataPath() + "; streaming assets " +
               Application::streamingAssetsPath() + "; persistent " + Application::persistentDataPath() + "; cache " +
               Application::temporaryCachePath());
    return dataFolderLock;
}

// The window and the sound; both empty in a headless run.
struct Presentation {
    std::unique_ptr<Engine::Window::DesktopWindow> window;
    std::unique_ptr<Engine::Window::AudioDevice> audio;
};

// Opened before the scene, so that it starts on the screen's real size.
Presentation OpenWindow(const Options& options) {
    using Engine::Application;
    using Engine::Debug;

    Presentation shown;
    auto& window = shown.window;
    if (options.headless) {
        Debug::Log("Tollmere: running headless");
    } else if (!Engine::Window::DesktopWindow::DisplayAvailable()) {
        Debug::Log("Tollmere: running headless (no display)");
    } else {
        std::string why;
        window = Engine::Window::DesktopWindow::Open({options.width, options.height}, &why);
        if (window)
            Debug::Log("Tollmere: window " + std::to_string(window->drawableWidth()) + "x" +
                       std::to_string(window->drawableHeight()) + " on " + window->driver() + " (" +
                       window->rendererName() + ")");
        else
            Debug::Log("Tollmere: running headless (no window: " + why + ")");
    }
    if (window) {
        // The icons of "<sprite=N>" in texts, in the order the currencies' tags count them.
        window->uiRenderer().SetTextSprites(
            {Engine::Render::Sprite::Load("Sprites/Money"), Engine::Render::Sprite::Load("Sprites/Premium")});
        // Pages the game or the SDK opens go to the system's browser.
        Engine::SystemBrowser::SetLauncher([](const std::string& url) { Engine::Window::DesktopWindow::OpenUrl(url); });
        window->onFocusChanged = [](bool focused) {
            Debug::Log(focused ? "Tollmere: focus regained" : "Tollmere: focus lost");
            if (!focused) SavePreferences();
        };
    }
    // Sound with the window: a headless run starts nothing of SDL. Without a device the game runs silent.
    if (window) shown.audio = Engine::Window::AudioDevice::Open();
    Application::SetBatchMode(!window);
    if (options.screenshot && !window) Debug::LogWarning("Tollmere: no window, so no screenshot");
    return shown;
}

// Registers the types the SDK's start-up looks for, then starts it.
void StartSdk() {
    // The SDK's start-up finds the ads service once its types are known.
    Vantorin::Advertisements::RegisterAdvertisementsTypes();
    // Bidding is one more ad source of each unit.
    Vantorin::Advertisements::OpenRtb::RegisterOpenRtbTypes();
    // Mediation through MAX, the units' other ad source.
    Vantorin::Advertisements::AppLovinMAX::RegisterAppLovinMaxTypes();
    // House ads come last among each unit's sources, and the more-games page is a unit of its own.
    Vantorin::Advertisements::CrossPromoProvider::RegisterCrossPromoProviderTypes();
    // Impressions, clicks and conversion data become revenue and analytics events.
    Vantorin::BusinessLogic::RegisterBusinessLogicTypes();
    // The device locale is read once, before any scene and before the SDK starts.
    Vantorin::SystemLocaleProvider::Initialize();
    // The consent service and the advertising identifier start with the SDK once their types are known.
    Vantorin::Privacy::RegisterPrivacyTypes();
    // The tester overlay and its launcher start with the SDK; the game adds its cheats panel to it.
    Vantorin::TesterGUI::RegisterTesterGuiTypes();
    Tollmere::RegisterGameTesterPanels();
    // The SDK starts beside the game: its hooks run around the first scene, and this first use of
    // Core loads the shipped configuration and starts the services it names.
    Vantorin::RegisterSdkLoadHooks();
    Engine::Debug::Log(std::string("Tollmere: SDK ") + (Vantorin::Core::IsInitialized() ? "started" : "not started"));
}

// Loads the game scene; what it lacks to start, if anything (already logged).
std::optional<std::string> LoadGameScene() {
    bool sceneLoaded = false;
    Engine::SceneManager::RegisterScene("Game", [&sceneLoaded](Engine::Scene& scene) {
        sceneLoaded = Engine::SceneLoader::Load("scenes/Game", scene).loaded;
    });
    Engine::SceneManager::LoadScene("Game");
    auto missingContent = MissingStartContent(sceneLoaded);
    if (missingContent) {
        Engine::Debug::LogError("Tollmere: cannot start: " + *missingContent);
        std::cerr << "tollmere: cannot start: " << *missingContent << '\n';
    }
    return missingContent;
}

// Runs frames on the real clock until the game quits; none when `canStart` is false.
void RunFrameLoop(const Options& options, Presentation& shown, bool canStart) {
    using Engine::Application;
    using Engine::Debug;
    using Clock = std::chrono::steady_clock;
    auto* window = shown.window.get();
    auto* audio = shown.audio.get();

    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    Clock::time_point nextFrame = start;
    long long frames = 0;
    Engine::Window::FrameTimes frameTimes;
    while (canStart && !Application::isQuitting()) {
        const Clock::time_point frameStart = Clock::now();
        // Window events first: closing quits, focus and minimising reach the engine before this frame.
        if (window) {
            window->PumpEvents();
            if (Application::isQuitting()) break;
        }
        auto loseFocus = [] {
            Debug::Log("Tollmere: focus lost");
            Application::SetFocus(false);
            SavePreferences();
        };
        if (focusLostSignal) {
            focusLostSignal = 0;
            loseFocus();
        }
        if (focusRegainedSignal) {
            focusRegainedSignal = 0;
            Debug::Log("Tollmere: focus regained");
            Application::SetFocus(true);
        }
        const Clock::time_point now = Clock::now();
        if (quitSignal ||
            (options.quitAfter && std::chrono::duration<double>(now - start).count() >= *options.quitAfter)) {
            // As a phone does before it closes a game: to the background first, so the focus-loss save runs.
            if (Application::isFocused()) loseFocus();
            Application::Quit();
            break;
        }
        Application::Step(std::chrono::duration<double>(now - last).count());
        last = now;
        ++frames;
        if (audio) audio->Pump();
        if (window && !Application::isQuitting()) {
            window->Render();
            window->Present();
            // Timed frames include the drawing, which the driver may otherwise finish later.
            if (options.frameStats) window->WaitUntilDrawn();
        }
        if (options.frameStats) frameTimes.Add(std::chrono::duration<double>(Clock::now() - frameStart).count());

        // Sleep to the target rate: headless nothing paces us, and vsync may not either (offscreen).
        nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / PacedFrameRate()));
        const Clock::time_point after = Clock::now();
        if (nextFrame < after) nextFrame = after;
        std::this_thread::sleep_until(nextFrame);
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Debug::Log("Tollmere: quit after " + std::to_string(frames) + " frames (" + std::to_string(seconds) + " s at " +
               std::to_string(PacedFrameRate()) + " fps)");
    if (options.frameStats) Debug::Log("Tollmere: " + frameTimes.Summary());
}

// The screenshot, the last saves, the SDK and the engine, in that order; returns the exit code.
int ShutDown(const Options& options, Presentation& shown, bool startFailed) {
    using Engine::Application;
    using Engine::Debug;

    int exitCode = 0;
    if (shown.window && options.screenshot) {
        // The scene as it stands at quit, drawn once more and read before it is shown.
        shown.window->Render();
        std::string why;
        if (shown.window->ReadPixels().WritePNG(*options.screenshot, &why))
            Debug::Log("Tollmere: screenshot written to " + *options.screenshot);
        else
            Debug::LogError("Tollmere: screenshot not written to " + *options.screenshot + ": " + why);
        if (!why.empty()) exitCode = 1;
    }
    const bool savesFinished = startFailed || FinishSaves();
    // Work items finish while the objects they may touch still exist.
    Engine::ThreadPool::ShutdownDefault();
    Vantorin::Core::Deinitialize([] { Debug::Log("Tollmere: SDK stopped"); });
    // Waits the stop cancelled resume on the main thread: let them unwind before the objects go.
    for (int i = 0; i < 3; ++i) Engine::MainThreadQueue::Drain();
    Application::Shutdown();
    shown.audio.reset();
    shown.window.reset();
    // Routines and tasks still waiting (a start-up cut short by a quick quit) go with their waits.
    Engine::TaskScheduler::Reset();
    if (startFailed) return 1;
    // After Shutdown, so that what components write while they are destroyed is kept too.
    SavePreferences();
    return savesFinished ? exitCode : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto error = Parse(argc, argv, options)) {
        std::cerr << "tollmere: " << *error << "\nTry 'tollmere --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }

    // Held to the end of main: the folder stays ours until the last save is written.
    const auto dataFolderLock = StartStorage(options);
    if (!dataFolderLock) return 1;

    InstallSignalHandlers();
    Engine::Application::AddQuittingHandler([] { Engine::Debug::Log("Tollmere: quitting"); });

    Tollmere::RegisterGameSceneTypes();
    Presentation shown = OpenWindow(options);
    StartSdk();
    const auto missingContent = LoadGameScene();

    RunFrameLoop(options, shown, !missingContent);
    return ShutDown(options, shown, missingContent.has_value());
}
