#pragma once

#include "platform/android/AndroidBridge.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The app's remote config bridge class "com.vantorin.firebase.remoteconfig.FirebaseRemoteConfigWrapper",
// simulated. "getInstance"() gives the wrapper object: "setEngineProxyListener"(listener) keeps the
// listener, "initialize"(long minimumFetchInterval) answers "InitializeSucceeded"() on it, and
// "fetch"(boolean ignoreCache) answers "FetchSucceeded"(fetch data) or "FetchFailed"(). Fetch data has
// the boolean field "fetched" (new values were activated by this fetch), "getChangedEntries"() (a list:
// "size"(), "get"(int) → an entry with the String fields "key" and "value"; every active value) and
// "getRemovedEntries"() (a list of Strings, or null). Answers come on the platform thread one frame
// after the call unless a test sets another delay.
//
// On the desktop the remote values are those of the content file "Firebase/RemoteConfigValues.json"
// (one JSON object of texts), read at the first fetch; tests set their own, script failures and push
// real-time updates ("UpdateValues"(fetch data) on the listener).
namespace Engine::Android {

class SimulatedFirebaseRemoteConfig {
public:
    static constexpr const char* ClassName = "com.vantorin.firebase.remoteconfig.FirebaseRemoteConfigWrapper";
    static constexpr const char* DesktopValuesResource = "Firebase/RemoteConfigValues.json";

    // The remote values later fetches deliver.
    static void SetValues(std::map<std::string, std::string> values);
    // Later fetches answer "FetchFailed"().
    static void SetFetchFailure(bool fail);
    // Later answers carry fetch data whose entries cannot be read.
    static void SetUnreadableAnswer(bool unreadable);
    // The "fetched" flag of later answers; none: true when the answer activates new values.
    static void SetFetched(std::optional<bool> fetched);
    // Frames between a call and its answer.
    static void SetAnswerDelay(int frames);
    // A real-time update on the listener: the entries written and the keys removed.
    static void PushUpdate(std::map<std::string, std::string> changed, std::vector<std::string> removed);
    static void Reset();
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallFirebaseRemoteConfigClasses();
}  // namespace detail

}  // namespace Engine::Android
