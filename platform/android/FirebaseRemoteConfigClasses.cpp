/*
 * Answers the calls of the simulated remote config wrapper from one mutex-guarded state, which the
 * static setters and the registered handlers share. A handler copies the listener and delay under
 * the lock, builds its answer and hands it to the platform thread once the lock is released. A
 * fetch delivers the whole current map and remembers it as activated, while PushUpdate edits that
 * map and announces just the difference. The listener is taken when the call is made, so it has to
 * be set before initialize, fetch or a push; without one the answer is dropped.
 */
#include "platform/android/FirebaseRemoteConfigClasses.h"

#include "platform/android/PlatformThread.h"
#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <utility>

namespace Engine::Android {

namespace {

struct RemoteConfigState {
    std::mutex mutex;
    std::optional<std::map<std::string, std::string>> values;  // none: the desktop file, not read yet
    // The values as of the last successful fetch or push. None differs even from an empty map, so
    // the first successful fetch counts as activating new values.
    std::optional<std::map<std::string, std::string>> activated;
    // Shared ownership keeps the listener alive until another replaces it or Reset lets it go.
    std::shared_ptr<SimulatedObject> listener;
    bool fail = false;
    bool unreadable = false;
    // Overrides the computed flag of a fetch; a push reports true regardless of it.
    std::optional<bool> fetched;
    int delay = 1;
};

RemoteConfigState& State() {
    static RemoteConfigState state;
    return state;
}

// A missing file gives an empty map without a log line. Callers store the result as the current
// values, so the file is not tried again until Reset makes them none.
std::map<std::string, std::string> DesktopValues() {
    std::map<std::string, std::string> values;
    const auto text = Storage::Resources::LoadText(SimulatedFirebaseRemoteConfig::DesktopValuesResource);
    if (!text) return values;
    // With exceptions turned off, malformed text parses to a discarded value, which the object
    // test below rejects just as it does an array or a number.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        Debug::LogError(std::string(SimulatedFirebaseRemoteConfig::DesktopValuesResource) +
                        " is not one JSON object; no remote values");
        return values;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_string())
            values[key] = value.get<std::string>();
        else
            Debug::LogWarning(std::string(SimulatedFirebaseRemoteConfig::DesktopValuesResource) + ": '" + key +
                              "' is not a text; left out");
    }
    return values;
}

// Both methods hold the same immutable vector, so the elements live as long as the list object or
// a copy of its methods does.
std::shared_ptr<SimulatedObject> MakeList(std::vector<JavaValue> elements) {
    auto list = std::make_shared<SimulatedObject>("java.util.ArrayList");
    auto shared = std::make_shared<const std::vector<JavaValue>>(std::move(elements));
    list->methods["size"] = [shared](const std::vector<JavaValue>&) {
        return JavaValue(static_cast<std::int32_t>(shared->size()));
    };
    list->methods["get"] = [shared](const std::vector<JavaValue>& args) {
        ExpectArguments("get", args, {JavaKind::Int});
        const auto index = args[0].AsInt();
        // The sign is tested before the cast to an unsigned size. With two elements, 0 and 1 pass
        // while -1 and 2 throw.
        if (index < 0 || static_cast<std::size_t>(index) >= shared->size())
            throw JavaException("java.lang.IndexOutOfBoundsException",
                                "Index " + std::to_string(index) + " out of bounds");
        return (*shared)[static_cast<std::size_t>(index)];
    };
    return list;
}

// Builds a snapshot: the strings are copied into entry objects, so later changes to the state
// leave a queued answer as it was. When removed is none, getRemovedEntries answers null; an empty
// vector gives an empty list instead.
std::shared_ptr<SimulatedObject> MakeFetchData(bool fetched, const std::map<std::string, std::string>& entries,
                                               const std::optional<std::vector<std::string>>& removed,
                                               bool unreadable) {
    auto data = std::make_shared<SimulatedObject>("com.vantorin.firebase.remoteconfig.FetchData");
    data->SetField("fetched", JavaValue(fetched));
    std::vector<JavaValue> changed;
    for (const auto& [key, value] : entries) {
        auto entry = std::make_shared<SimulatedObject>("com.vantorin.firebase.remoteconfig.ConfigEntry");
        entry->SetField("key", JavaValue(key));
        entry->SetField("value", JavaValue(value));
        changed.emplace_back(std::move(entry));
    }
    auto changedList = MakeList(std::move(changed));
    // The flag is captured when the data is built, so SetUnreadableAnswer affects later answers
    // and not those already queued.
    data->methods["getChangedEntries"] = [changedList, unreadable](const std::vector<JavaValue>&) {
        if (unreadable)
            throw JavaException("java.lang.IllegalStateException", "remote config entries are not readable");
        return JavaValue(changedList);
    };
    std::shared_ptr<SimulatedObject> removedList;
    if (removed) {
        std::vector<JavaValue> keys(removed->begin(), removed->end());
        removedList = MakeList(std::move(keys));
    }
    data->methods["getRemovedEntries"] = [removedList](const std::vector<JavaValue>&) {
        return JavaValue(removedList);
    };
    return data;
}

// The field is chosen by member pointer, and its type is deduced apart from the value's, so a
// setter can pass whatever is assignable to the field. It takes the lock itself and must not be
// called with the lock held.
template <class Field, class Value>
void SetUnderLock(Field RemoteConfigState::*field, Value value) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.*field = std::move(value);
}

void Answer(const std::shared_ptr<SimulatedObject>& listener, std::string method, std::vector<JavaValue> args,
            int delay) {
    if (listener) PlatformThread::CallListener(listener, std::move(method), std::move(args), delay);
}

}  // namespace

// Leaves the activated map alone, so the next fetch sees a difference and reports new values,
// unless the new map equals the activated one.
void SimulatedFirebaseRemoteConfig::SetValues(std::map<std::string, std::string> values) {
    SetUnderLock(&RemoteConfigState::values, std::optional(std::move(values)));
}

void SimulatedFirebaseRemoteConfig::SetFetchFailure(bool fail) { SetUnderLock(&RemoteConfigState::fail, fail); }

void SimulatedFirebaseRemoteConfig::SetUnreadableAnswer(bool unreadable) {
    SetUnderLock(&RemoteConfigState::unreadable, unreadable);
}

void SimulatedFirebaseRemoteConfig::SetFetched(std::optional<bool> fetched) {
    SetUnderLock(&RemoteConfigState::fetched, fetched);
}

void SimulatedFirebaseRemoteConfig::SetAnswerDelay(int frames) { SetUnderLock(&RemoteConfigState::delay, frames); }

// Writes come before removals, so a key named in both ends up removed. With values a=1, b=2, a
// push of b=3 that removes a leaves b=3; the listener gets b as the changed entry and a as the
// removed key.
void SimulatedFirebaseRemoteConfig::PushUpdate(std::map<std::string, std::string> changed,
                                               std::vector<std::string> removed) {
    auto& state = State();
    std::shared_ptr<SimulatedObject> listener, data;
    int delay = 1;
    {
        std::lock_guard lock(state.mutex);
        // A push may come before the first fetch; the edits below need a map to work on.
        if (!state.values) state.values = DesktopValues();
        for (const auto& [key, value] : changed) (*state.values)[key] = value;
        for (const auto& key : removed) state.values->erase(key);
        // A pushed update is active at once, so a following fetch that respects the cache reports
        // nothing new.
        state.activated = state.values;
        listener = state.listener;
        delay = state.delay;
        data = MakeFetchData(true, changed, removed, state.unreadable);
    }
    Answer(listener, "UpdateValues", {JavaValue(data)}, delay);
}

// Answers already posted hold their own listener and data, so this does not cancel them;
// PlatformThread::Reset drops those still waiting.
void SimulatedFirebaseRemoteConfig::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.values.reset();
    state.activated.reset();
    state.listener.reset();
    state.fail = false;
    state.unreadable = false;
    state.fetched.reset();
    state.delay = 1;
}

namespace detail {

void InstallFirebaseRemoteConfigClasses() {
    SimulatedFirebaseRemoteConfig::Reset();
    const std::string name = SimulatedFirebaseRemoteConfig::ClassName;
    // One wrapper is captured by the handler, so repeated getInstance calls return the same
    // object.
    auto wrapper = std::make_shared<SimulatedObject>(name);
    SimulatedClasses::RegisterStatic(name, "getInstance", [wrapper](const std::vector<JavaValue>& args) {
        ExpectArguments("getInstance", args, {});
        return JavaValue(wrapper);
    });
    SimulatedClasses::RegisterMethod(name, "setEngineProxyListener",
                                     [](SimulatedObject&, const std::vector<JavaValue>& args) {
                                         ExpectArguments("setEngineProxyListener", args, {JavaKind::Object});
                                         auto& state = State();
                                         std::lock_guard lock(state.mutex);
                                         state.listener = args[0].AsObject();
                                         return JavaValue();
                                     });
    SimulatedClasses::RegisterMethod(name, "initialize", [](SimulatedObject&, const std::vector<JavaValue>& args) {
        ExpectArguments("initialize", args, {JavaKind::Long});
        auto& state = State();
        std::shared_ptr<SimulatedObject> listener;
        int delay = 1;
        {
            std::lock_guard lock(state.mutex);
            listener = state.listener;
            delay = state.delay;
        }
        Answer(listener, "InitializeSucceeded", {}, delay);
        return JavaValue();
    });
    SimulatedClasses::RegisterMethod(name, "fetch", [](SimulatedObject&, const std::vector<JavaValue>& args) {
        ExpectArguments("fetch", args, {JavaKind::Boolean});
        const bool ignoreCache = args[0].AsBool();
        auto& state = State();
        std::shared_ptr<SimulatedObject> listener, data;
        int delay = 1;
        bool fail = false;
        {
            std::lock_guard lock(state.mutex);
            listener = state.listener;
            delay = state.delay;
            fail = state.fail;
            if (!fail) {
                if (!state.values) state.values = DesktopValues();
                // Ignoring the cache counts as new even with equal values. Otherwise, after a
                // fetch of a=1 a second fetch gives false, and after SetValues with a=2 the next
                // gives true. The comparison must come before the assignment below, which makes
                // both maps equal.
                const bool activatesNew = ignoreCache || state.activated != state.values;
                state.activated = state.values;
                data =
                    MakeFetchData(state.fetched.value_or(activatesNew), *state.values, std::nullopt, state.unreadable);
            }
        }
        // A failed fetch has left the activated map untouched, so the next successful one can
        // still report the values as new.
        if (fail)
            Answer(listener, "FetchFailed", {}, delay);
        else
            Answer(listener, "FetchSucceeded", {JavaValue(data)}, delay);
        return JavaValue();
    });
}

}  // namespace detail

}  // namespace Engine::Android
