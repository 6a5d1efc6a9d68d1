// The tollmere executable: builds the game scene from data/ and runs the frame loop on the real clock
// until it is told to quit (--quit-after, SIGINT or SIGTERM). SIGUSR1 and SIGUSR2 stand for the platform
// taking the focus away and giving it back.

#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/world/SceneTypes.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TaskScheduler.h"
#include "platform/input/SceneTypes.h"
#include "platform/render/SceneTypes.h"
#include "platform/runtime/ThreadPool.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/ApplicationSetup.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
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
    "Runs the game.\n"
    "\n"
    "Options:\n"
    "  --headless            run without a window (the only mode for now, and the default)\n"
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
    std::optional<std::string> dataDir;
    std::optional<std::string> resources;
    std::optional<double> quitAfter;
};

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
        } else if (arg == "--headless") {
            if (inlineValue) return "option '--headless' takes no value";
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

// The rate the loop sleeps to: the target frame rate, 60 when none is set.
int PacedFrameRate() {
    const int fps = Engine::Application::targetFrameRate();
    return fps > 0 ? fps : 60;
}

}  // namespace

int main(int argc, char** argv) {
    using Engine::Application;
    using Engine::Debug;
    using Clock = std::chrono::steady_clock;

    Options options;
    if (auto error = Parse(argc, argv, options)) {
        std::cerr << "tollmere: " << *error << "\nTry 'tollmere --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }

    std::filesystem::path dataDir;
    if (options.dataDir) {
        dataDir = *options.dataDir;
    } else if (auto d = DefaultDataDir()) {
        dataDir = *d;
    } else {
        std::cerr << "tollmere: no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir\n";
        return 1;
    }
    // Creates the folder when missing.
    if (auto status = Engine::Storage::PersistentData::SetPath(dataDir); !status) {
        std::cerr << "tollmere: cannot use the data folder: " << status.Error() << '\n';
        return 1;
    }
    std::error_code ec;

    const std::filesystem::path content = options.resources ? std::filesystem::path(*options.resources)
                                                            : std::filesystem::path(TOLLMERE_DATA_DIR);
    if (!std::filesystem::is_directory(content, ec)) {
        std::cerr << "tollmere: no game content in " << content.string() << " (pass --resources DIR)\n";
        return 1;
    }
    Engine::Storage::Resources::SetRoot(std::filesystem::absolute(content));
    Engine::Storage::AddressableContent::SetRoot(std::filesystem::absolute(content));
    if (auto status = Engine::Storage::ApplicationSetup::SetFolders(content, dataDir); !status)
        Debug::LogError("Tollmere: " + status.Error());
    Engine::Storage::ApplicationSetup::LoadSettings();
    Application::SetBatchMode(true);  // no window yet: every run is headless
    Debug::Log("Tollmere: " + Application::productName() + " " + Application::version() + " (" + Application::identifier() +
               "); data " + Application::dataPath() + "; streaming assets " + Application::streamingAssetsPath() +
               "; persistent " + Application::persistentDataPath() + "; cache " + Application::temporaryCachePath());

    InstallSignalHandlers();
    Application::AddQuittingHandler([] { Debug::Log("Tollmere: quitting"); });

    // The modules register their scene component types before this.
    Engine::Render::RegisterSceneTypes();
    Engine::Input::RegisterSceneTypes();
    VorlGames::Common::RegisterSceneTypes();
    VorlGames::VorlAnalytics::Scripts::RegisterSceneTypes();
    VorlGames::VorlAds::Runtime::RegisterSceneTypes();
    Tollmere::RegisterGameCoreSceneTypes();
    Tollmere::RegisterGameUISceneTypes();
    Tollmere::RegisterGameWorldSceneTypes();
    Engine::SceneLoader::RegisterScene("Game");
    Engine::SceneManager::LoadScene("Game");
    Debug::Log("Tollmere: running headless");

    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    Clock::time_point nextFrame = start;
    long long frames = 0;
    while (!Application::isQuitting()) {
        if (focusLostSignal) {
            focusLostSignal = 0;
            Debug::Log("Tollmere: focus lost");
            Application::SetFocus(false);
            SavePreferences();
        }
        if (focusRegainedSignal) {
            focusRegainedSignal = 0;
            Debug::Log("Tollmere: focus regained");
            Application::SetFocus(true);
        }
        const Clock::time_point now = Clock::now();
        if (quitSignal || (options.quitAfter && std::chrono::duration<double>(now - start).count() >= *options.quitAfter)) {
            Application::Quit();
            break;
        }
        Application::Step(std::chrono::duration<double>(now - last).count());
        last = now;
        ++frames;

        // No display to pace us: sleep to the target rate.
        nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / PacedFrameRate()));
        const Clock::time_point after = Clock::now();
        if (nextFrame < after) nextFrame = after;
        std::this_thread::sleep_until(nextFrame);
    }

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Debug::Log("Tollmere: quit after " + std::to_string(frames) + " frames (" + std::to_string(seconds) + " s at " +
               std::to_string(PacedFrameRate()) + " fps)");
    // Work items finish while the objects they may touch still exist.
    Engine::ThreadPool::ShutdownDefault();
    Application::Shutdown();
    // Routines and tasks still waiting (a start-up cut short by a quick quit) go with their waits.
    Engine::TaskScheduler::Reset();
    // After Shutdown, so that what components write while they are destroyed is kept too.
    SavePreferences();
    return 0;
}
