#pragma once

#include "platform/core/CancellationToken.h"
#include "platform/core/Task.h"
#include "platform/storage/AddressableContent.h"

#include <string>

namespace Engine::Storage {

// The asynchronous front end of the addressable content. A load completes on a later frame (in the
// next frame's Update phase), as an engine's asynchronous load does, never within the call; its handle
// is the synchronous core's, Succeeded or Failed, and needs one Release like any other. A token
// cancelled before the load ran ends the task canceled without loading anything. Main thread only.
class AddressableContentAsync {
public:
    static Task<AddressableHandle> LoadAsync(std::string key, CancellationToken token = {});
    static void Release(const AddressableHandle& handle) { AddressableContent::Release(handle); }
};

}  // namespace Engine::Storage
