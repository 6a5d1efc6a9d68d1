#pragma once

#include "platform/storage/AddressableContent.h"
#include "studio/common/Asset.h"

#include <memory>
#include <string>

namespace VorlGames::Common {

// A reference to addressable content by key. Loading through it keeps the load's handle; the
// loaded asset is held only while that handle is unreleased.
class AssetReference {
public:
    AssetReference() = default;
    explicit AssetReference(std::string key) : key(std::move(key)) {}

    const std::string& RuntimeKey() const { return key; }
    bool RuntimeKeyIsValid() const { return !key.empty(); }

    // The asset loaded through this reference, or null.
    std::shared_ptr<Asset> LoadedAsset() const { return handle.IsValid() ? asset : nullptr; }
    const Engine::Storage::AddressableHandle& OperationHandle() const { return handle; }

    // Loads the content as T and waits for it (the addressable core is synchronous). Null when the
    // key names nothing or the content is not a T; the handle is kept either way, for release.
    template <LoadableAsset T>
    std::shared_ptr<T> LoadAsset() {
        if (handle.IsValid()) Engine::Storage::AddressableContent::Release(handle);
        asset.reset();
        handle = Engine::Storage::AddressableContent::Load(key);
        std::shared_ptr<T> typed;
        if (auto content = handle.Result()) typed = T::FromText(content->Text(), key);
        asset = typed;
        return typed;
    }

    void ReleaseAsset() {
        if (handle.IsValid()) Engine::Storage::AddressableContent::Release(handle);
        handle = {};
        asset.reset();
    }

private:
    std::string key;
    Engine::Storage::AddressableHandle handle;
    std::shared_ptr<Asset> asset;
};

}  // namespace VorlGames::Common
