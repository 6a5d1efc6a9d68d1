/*
 * Registers static handlers for the house-ad web views and the store opener, and plays back the
 * reports a real view would send. A show call checks that its page exists and queues a timed
 * series of reports, which travel through PlatformThread to the listener registered under the
 * class name. Store calls just append a record for StoreOpenings to return. Handlers, setters and
 * deliveries share one state, and its mutex is released before a listener is invoked.
 */
#include "platform/android/HouseAdClasses.h"

#include "platform/android/PlatformThread.h"
#include "platform/android/ScriptedFailures.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Engine::Android {

namespace {

struct HouseAdState {
    std::mutex mutex;
    ScriptedFailures failures;
    // Keyed by the web view's class name, with one listener for each class.
    std::map<std::string, std::shared_ptr<SimulatedObject>> listeners;
    std::vector<SimulatedHouseAds::StoreOpening> openings;
    bool automaticReports = true;
    // Id of the banner last shown, empty when there is none. UnloadBanner takes no arguments and
    // needs it to name the banner in its report.
    std::string shownBanner;
};

HouseAdState& State() {
    static HouseAdState state;
    return state;
}

// Takes the lock itself, so call it only after releasing the state's mutex, which is not
// recursive.
bool AutomaticReports() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.automaticReports;
}

// A page path as the web view would load it: plain, or as a file URL.
bool PageExists(const std::string& path) {
    constexpr std::string_view scheme = "file://";
    const std::string file = path.starts_with(scheme) ? path.substr(scheme.size()) : path;
    // The error code overload returns false on a file system error instead of throwing. An empty
    // path or a directory also counts as no page.
    std::error_code error;
    return !file.empty() && std::filesystem::is_regular_file(file, error);
}

// Registers through the same ScriptedFailures object that SetFailure and ClearFailures change.
void RegisterMethod(const std::string& className, const std::string& method, std::initializer_list<JavaKind> kinds,
                    std::function<void(const std::vector<JavaValue>&)> work) {
    State().failures.RegisterCheckedStatic(className, method, kinds, std::move(work));
}

// The desktop page reports that it was seen, naming none of its promoted apps.
void ShowFullscreen(const std::string& className, const std::vector<JavaValue>& args, bool rewarded,
                    const char* impressionData) {
    // With automatic reports off, nothing is queued, not even a failed show for a missing page.
    if (!AutomaticReports()) return;
    const std::string adId = args[0].AsString();
    if (!PageExists(args[1].AsString())) {
        // A failed show still ends with "hidden", one frame after "shown", and has no impression.
        // The last data value is "false" for a rewarded view and empty for the others.
        SimulatedHouseAds::QueueReport(className, adId, "shown", "false", 1);
        SimulatedHouseAds::QueueReport(className, adId, "hidden", rewarded ? "false" : "", 2);
        return;
    }
    SimulatedHouseAds::QueueReport(className, adId, "shown", "true", 1);
    SimulatedHouseAds::QueueReport(className, adId, "impression", impressionData, 2);
    // For a rewarded view "true" marks a completed show. It is queued 180 frames after the call,
    // well behind the impression at frame 2.
    SimulatedHouseAds::QueueReport(className, adId, "hidden", rewarded ? "true" : "",
                                   SimulatedHouseAds::HiddenAfterFrames);
}

void RecordOpening(SimulatedHouseAds::StoreOpening opening) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.openings.push_back(std::move(opening));
}

// At namespace scope the list's backing array lasts as long as the program, so the four show
// registrations can share it.
constexpr std::initializer_list<JavaKind> ShowArguments = {JavaKind::String, JavaKind::String, JavaKind::String};

void InstallWebViews() {
    for (const char* name : {SimulatedHouseAds::InterstitialClassName, SimulatedHouseAds::RewardedClassName,
                             SimulatedHouseAds::MoreGamesClassName, SimulatedHouseAds::BannerClassName}) {
        // An owned string for the lambda to capture; it is the key under which QueueReport later
        // looks the listener up.
        const std::string className = name;
        RegisterMethod(className, "SetAdEventListener", {JavaKind::Object},
                       [className](const std::vector<JavaValue>& args) {
                           auto& state = State();
                           std::lock_guard lock(state.mutex);
                           // Replaces an earlier listener, and reports already queued for this
                           // class then go to the new one.
                           state.listeners[className] = args[0].AsObject();
                       });
    }
    RegisterMethod(SimulatedHouseAds::InterstitialClassName, "ShowInterstitial", ShowArguments,
                   [](const std::vector<JavaValue>& args) {
                       ShowFullscreen(SimulatedHouseAds::InterstitialClassName, args, false, R"({"data":[]})");
                   });
    RegisterMethod(SimulatedHouseAds::RewardedClassName, "ShowRewarded", ShowArguments,
                   [](const std::vector<JavaValue>& args) {
                       ShowFullscreen(SimulatedHouseAds::RewardedClassName, args, true, R"({"data":[]})");
                   });
    RegisterMethod(SimulatedHouseAds::MoreGamesClassName, "ShowMoreGames", ShowArguments,
                   [](const std::vector<JavaValue>& args) {
                       ShowFullscreen(SimulatedHouseAds::MoreGamesClassName, args, false,
                                      R"({"type":"impression","platformIds":[]})");
                   });

    const std::string banner = SimulatedHouseAds::BannerClassName;
    RegisterMethod(banner, "Initialize", {}, [](const std::vector<JavaValue>&) {});
    // The id is kept whether or not the page exists or reports are on. A second show overwrites
    // it, so an unload names the latest banner only.
    RegisterMethod(banner, "ShowBanner", ShowArguments, [banner](const std::vector<JavaValue>& args) {
        const std::string adId = args[0].AsString();
        {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            state.shownBanner = adId;
        }
        if (AutomaticReports())
            SimulatedHouseAds::QueueReport(banner, adId, "shown", PageExists(args[1].AsString()) ? "true" : "false", 1);
    });
    // Leaves the shown id in place, so a hidden banner still reports "unloaded" when it is
    // unloaded later.
    RegisterMethod(banner, "HideBanner", {}, [](const std::vector<JavaValue>&) {});
    RegisterMethod(banner, "UnloadBanner", {}, [banner](const std::vector<JavaValue>&) {
        std::string adId;
        {
            auto& state = State();
            std::lock_guard lock(state.mutex);
            // Reading and clearing in one step under the lock means that a second unload finds an
            // empty id and reports nothing.
            adId = std::exchange(state.shownBanner, std::string());
        }
        if (!adId.empty() && AutomaticReports()) SimulatedHouseAds::QueueReport(banner, adId, "unloaded", "", 1);
    });
}

void InstallStore() {
    const std::string store = SimulatedHouseAds::StoreClassName;
    RegisterMethod(store, "Open", {JavaKind::String, JavaKind::String}, [](const std::vector<JavaValue>& args) {
        RecordOpening({"Open", args[0].AsString(), args[1].AsString(), false, {}});
    });
    RegisterMethod(store, "OpenDeeplinkWithIntent",
                   {JavaKind::String, JavaKind::String, JavaKind::Boolean, JavaKind::String},
                   [](const std::vector<JavaValue>& args) {
                       RecordOpening({"OpenDeeplinkWithIntent", args[0].AsString(), args[1].AsString(),
                                      args[2].AsBool(), args[3].AsString()});
                   });
    RegisterMethod(store, "OpenAppDirectly", {JavaKind::String}, [](const std::vector<JavaValue>& args) {
        // The single argument is the app to open, so it goes into the target and the vendor bundle
        // id stays empty.
        RecordOpening({"OpenAppDirectly", {}, args[0].AsString(), false, {}});
    });
}

}  // namespace

void SimulatedHouseAds::SetFailure(const std::string& className, const std::string& method, std::string message) {
    State().failures.Set(className, method, std::move(message));
}

void SimulatedHouseAds::ClearFailures() { State().failures.Clear(); }

void SimulatedHouseAds::SetAutomaticReports(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.automaticReports = enabled;
}

void SimulatedHouseAds::QueueReport(const std::string& className, std::string adId, std::string eventId,
                                    std::string data, int afterFrames) {
    PlatformThread::Post(
        [className, adId = std::move(adId), eventId = std::move(eventId), data = std::move(data)] {
            // The pointer is copied under the lock and invoked after it is released. A listener
            // may therefore show another ad or set a new listener from its callback without
            // blocking on the mutex.
            std::shared_ptr<SimulatedObject> listener;
            {
                auto& state = State();
                std::lock_guard lock(state.mutex);
                if (const auto found = state.listeners.find(className); found != state.listeners.end())
                    listener = found->second;
            }
            if (listener) listener->Invoke(ListenerMethod, {adId, eventId, data});
        },
        afterFrames);
}

// Returns a copy, so the caller's list does not change with later openings.
std::vector<SimulatedHouseAds::StoreOpening> SimulatedHouseAds::StoreOpenings() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.openings;
}

// Queued reports are not cancelled. They find no listener and are dropped, unless a new one is set
// for the class before they are due.
void SimulatedHouseAds::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.failures.Clear();
    state.listeners.clear();
    state.openings.clear();
    state.automaticReports = true;
    state.shownBanner.clear();
}

namespace detail {

// The reset comes first so that no listener, opening or scripted failure of an earlier
// installation carries over.
void InstallHouseAdClasses() {
    SimulatedHouseAds::Reset();
    InstallWebViews();
    InstallStore();
}

}  // namespace detail

}  // namespace Engine::Android
