/*
 * Keeps the granted permissions, the scripted answers and a log of requests in one mutex-guarded
 * state. Request picks the answer at once, then posts it to the platform thread, where Answer
 * records a grant and raises the matching listener event. The lock is not held while events are
 * raised, so a handler may call back into RuntimePermissions.
 */
#include "platform/android/RuntimePermissions.h"

#include "platform/android/PlatformThread.h"

#include <map>
#include <mutex>
#include <set>

namespace Engine::Android {

namespace {

// The defaults are the answer for a permission that has no script: granted, with no frames to
// wait.
struct Script {
    PermissionAnswer answer = PermissionAnswer::Granted;
    int afterFrames = 0;
};

struct PermissionState {
    std::mutex mutex;
    std::set<std::string> granted;
    std::map<std::string, Script> scripts;
    std::vector<std::string> requests;
};

PermissionState& Permissions() {
    static PermissionState state;
    return state;
}

// The grant is stored before the event is raised, so a handler that calls IsGranted already sees
// true. The other answers leave the granted set as it is.
void Answer(const std::string& permission, PermissionAnswer answer, PermissionAnswerListener& listener) {
    if (answer == PermissionAnswer::Granted) RuntimePermissions::SetGranted(permission, true);
    switch (answer) {
        case PermissionAnswer::Granted: listener.Granted.Raise(permission); break;
        case PermissionAnswer::Denied: listener.Denied.Raise(permission); break;
        case PermissionAnswer::DeniedPermanently: listener.DeniedPermanently.Raise(permission); break;
        case PermissionAnswer::Dismissed: listener.Dismissed.Raise(permission); break;
    }
}

}  // namespace

const char* ToString(PermissionAnswer answer) {
    switch (answer) {
        case PermissionAnswer::Granted: return "Granted";
        case PermissionAnswer::Denied: return "Denied";
        case PermissionAnswer::DeniedPermanently: return "DeniedPermanently";
        case PermissionAnswer::Dismissed: return "Dismissed";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

bool RuntimePermissions::IsGranted(const std::string& permission) {
    auto& state = Permissions();
    std::lock_guard lock(state.mutex);
    return state.granted.count(permission) > 0;
}

void RuntimePermissions::Request(const std::string& permission, std::shared_ptr<PermissionAnswerListener> listener) {
    Script script;
    {
        auto& state = Permissions();
        std::lock_guard lock(state.mutex);
        state.requests.push_back(permission);
        // An existing grant wins over a script: with Denied after 5 frames scripted, a granted
        // permission is still answered Granted after 0. A script is read, not used up, so it
        // serves repeated requests.
        if (state.granted.count(permission))
            script = Script{PermissionAnswer::Granted, 0};
        else if (const auto found = state.scripts.find(permission); found != state.scripts.end())
            script = found->second;
    }
    // Without a listener the request is logged but nothing is posted, so it grants nothing either.
    if (!listener) return;
    // The captured shared_ptr keeps the listener alive until its answer has run.
    PlatformThread::Post([permission, listener, answer = script.answer] { Answer(permission, answer, *listener); },
                         script.afterFrames);
}

void RuntimePermissions::SetGranted(const std::string& permission, bool granted) {
    auto& state = Permissions();
    std::lock_guard lock(state.mutex);
    if (granted)
        state.granted.insert(permission);
    else
        state.granted.erase(permission);
}

void RuntimePermissions::ScriptAnswer(const std::string& permission, PermissionAnswer answer, int afterFrames) {
    auto& state = Permissions();
    std::lock_guard lock(state.mutex);
    state.scripts[permission] = Script{answer, afterFrames};
}

std::vector<std::string> RuntimePermissions::Requests() {
    auto& state = Permissions();
    std::lock_guard lock(state.mutex);
    return state.requests;
}

// Answers already posted are not withdrawn, and a Granted one still adds its permission when it
// runs; PlatformThread::Reset drops them.
void RuntimePermissions::Reset() {
    auto& state = Permissions();
    std::lock_guard lock(state.mutex);
    state.granted.clear();
    state.scripts.clear();
    state.requests.clear();
}

}  // namespace Engine::Android
