#include "platform/storage/AddressableContentAsync.h"

#include "platform/core/Waits.h"

namespace Engine::Storage {

Task<AddressableHandle> AddressableContentAsync::LoadAsync(std::string key, CancellationToken token) {
    // The key and token are parameters by value: they live in the coroutine's frame.
    co_await Tasks::NextFrame(token);
    co_return AddressableContent::Load(key);
}

}  // namespace Engine::Storage
