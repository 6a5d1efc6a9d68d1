#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <cstdint>
#include <string>

namespace Vantorin::NativePermissions {

enum class PermissionStatus : std::int32_t { Granted = 0, Denied = 1 };

// One answered request: the permission's Android name as the request gave it.
struct NativePermission {
    std::string Name;
    PermissionStatus Status = PermissionStatus::Denied;
};

// Android runtime permissions. Answers are raised on the main thread; every answer that is not a grant
// (a denial, a permanent denial, a dismissed request) is Denied.
class INativePermissionsService : public virtual ICoreService {
public:
    // Once per answered request. Subscribers may come before the service is initialised.
    virtual ::Engine::Event<const NativePermission&>& PermissionRequestCompleted() = 0;
    // The platform's state at the moment of the call; needs no initialisation.
    virtual bool IsPermissionGranted(const std::string& permissionName) const = 0;
    // Shows the platform's request; before initialisation it warns and asks nothing.
    virtual void RequestRuntimePermission(const std::string& permission) = 0;
};

}  // namespace Vantorin::NativePermissions
