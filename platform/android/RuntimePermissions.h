#pragma once

#include "platform/core/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Android {

// How the player answered a permission request.
enum class PermissionAnswer { Granted, Denied, DeniedPermanently, Dismissed };
const char* ToString(PermissionAnswer answer);

// The answer listener of a permission request. Its events carry the permission's name and are raised
// on the platform thread (PlatformThread.h): hand the work to the main thread before touching state.
// DeniedPermanently: the player chose not to be asked again; Dismissed: the request was closed without
// an answer.
class PermissionAnswerListener {
public:
    Event<const std::string&> Granted;
    Event<const std::string&> Denied;
    Event<const std::string&> DeniedPermanently;
    Event<const std::string&> Dismissed;
};

// Android runtime permissions. On the desktop no permission is granted until a request is answered
// with a grant (every request is, unless a test scripted another answer) or a test grants it.
class RuntimePermissions {
public:
    // The state at the moment of the call. Any thread.
    static bool IsGranted(const std::string& permission);
    // Shows the request; the answer comes later, on the platform thread. A permission already granted
    // is answered Granted without asking.
    static void Request(const std::string& permission, std::shared_ptr<PermissionAnswerListener> listener);

    // ---- test side ----
    static void SetGranted(const std::string& permission, bool granted);
    // The answer to the next requests of the permission, given `afterFrames` frames after the request
    // (0: as soon as the platform thread runs).
    static void ScriptAnswer(const std::string& permission, PermissionAnswer answer, int afterFrames = 0);
    // Permissions requested, in order (those answered without asking too).
    static std::vector<std::string> Requests();
    // Nothing granted, nothing scripted, no requests.
    static void Reset();
};

}  // namespace Engine::Android
