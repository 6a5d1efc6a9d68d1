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
    explicit AssetReference(std::string key) : key_(std::move(key)) {}

    const std::string& RuntimeKey() const { return key_; }
    bool RuntimeKeyIsValid() const { return !key_.empty(); }

    // The asset loaded through this reference, or null.
    std::shared_ptr<Asset> LoadedAsset() const { return handle_.IsValid() ? asset_ : nullptr; }
    const Engine::Storage::AddressableHandle& OperationHandle() const { return handle_; }

    // Loads the content as T and waits for it (the addressable core is synchronous). Null when the
    // key names nothing or the content is not a T; the handle is kept either way, for release.
    template <LoadableAsset T>
    std::shared_ptr<T> LoadAsset() {
        if (handle_.IsValid()) Engine::Storage::AddressableContent::Release(handle_);
        asset_.reset();
        handle_ = Engine::Storage::AddressableContent::Load(key_);
        std::shared_ptr<T> typed;
        if (auto content = handle_.Result()) typed = T::FromText(content->Text(), key_);
        asset_ = typed;
        return typed;
    }

    void ReleaseAsset() {
        if (handle_.IsValid()) Engine::Storage::AddressableContent::Release(handle_);
        handle_ = {};
        asset_.reset();
    }

private:
    std::string key_;
    Engine::Storage::AddressableHandle handle_;
    std::shared_ptr<Asset> asset_;
};

}  // namespace VorlGames::Common
