#pragma once

#include "platform/core/Task.h"
#include "platform/runtime/TypeRegistry.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/Resources.h"
#include "studio/common/Asset.h"
#include "studio/common/AssetReference.h"
#include "studio/common/Logger.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace VorlGames::Common {

enum class GetAssetMethod { DirectReference = 0, ByResources = 1, ByAddressable = 2 };

// Loads an asset of type T from the built-in resources; null when the path names nothing or the
// file is not a T.
template <LoadableAsset T>
std::shared_ptr<T> LoadResourceAsset(const std::string& path) {
    auto text = Engine::Storage::Resources::LoadText(path);
    if (!text) return nullptr;
    return T::FromText(*text, path);
}

// A reference to an asset that resolves in one of three ways: the asset itself, a path in the
// built-in resources, or addressable content. The resolved asset is cached until released.
template <LoadableAsset T>
class GetAsset {
public:
    GetAsset() = default;
    explicit GetAsset(std::string assetPath)
        : getAssetMethod(GetAssetMethod::ByResources), assetPath(std::move(assetPath)) {}

    GetAssetMethod getAssetMethod = GetAssetMethod::DirectReference;
    std::shared_ptr<T> directAsset;
    std::string assetPath;
    AssetReference assetReference;

    const std::shared_ptr<T>& CachedAsset() const { return cachedAsset; }

    // Synchronous resolve. A resources path naming nothing gives null (and is tried again next time).
    std::shared_ptr<T> Get() {
        if (cachedAsset) return cachedAsset;
        switch (getAssetMethod) {
            case GetAssetMethod::DirectReference: cachedAsset = directAsset; break;
            case GetAssetMethod::ByResources: cachedAsset = LoadResourceAsset<T>(assetPath); break;
            case GetAssetMethod::ByAddressable: cachedAsset = FromReference(); break;
        }
        return cachedAsset;
    }

    // Asynchronous resolve: a failure is logged and yields null instead of failing the task.
    Engine::Task<std::shared_ptr<T>> GetAsync() {
        try {
            co_return co_await LoadAsync();
        } catch (const std::exception& e) {
            Logger::LogException(e);
        }
        co_return cachedAsset;
    }

    // The same, for callers that handle the failure themselves: a load error ends the task with it.
    Engine::Task<std::shared_ptr<T>> LoadAsync() {
        if (cachedAsset) co_return cachedAsset;
        {
            switch (getAssetMethod) {
                case GetAssetMethod::DirectReference: cachedAsset = directAsset; break;
                case GetAssetMethod::ByResources: {
                    // A missing resource is a plain miss; one that is there but holds something else is an error.
                    auto text = Engine::Storage::Resources::LoadText(assetPath);
                    if (!text) break;
                    cachedAsset = T::FromText(*text, assetPath);
                    if (!cachedAsset)
                        throw std::runtime_error("The resource '" + assetPath + "' is not a " +
                                                 Engine::TypeRegistry::Instance().NameOf(typeid(T)));
                    break;
                }
                case GetAssetMethod::ByAddressable: {
                    auto loaded = assetReference.LoadAsset<T>();
                    handle = assetReference.OperationHandle();
                    if (handle.Status() == Engine::Storage::AsyncOperationStatus::Succeeded && loaded)
                        cachedAsset = loaded;
                    break;
                }
            }
        }
        co_return cachedAsset;
    }

    void ReleaseAsset() {
        if (!cachedAsset) return;
        switch (getAssetMethod) {
            case GetAssetMethod::DirectReference: return;  // the cache stays
            case GetAssetMethod::ByResources: cachedAsset.reset(); return;
            case GetAssetMethod::ByAddressable:
                if (handle.IsValid()) Engine::Storage::AddressableContent::Release(handle);
                handle = {};
                cachedAsset.reset();
                return;
        }
    }

    void OnGetAssetMethodChanged() { cachedAsset.reset(); }
    void ClearDirectAsset() { directAsset.reset(); }

    void ValidateAssetPath() const {
        std::string typeName = Engine::TypeRegistry::Instance().NameOf(typeid(T));
        if (LoadResourceAsset<T>(assetPath))
            Logger::Log("Asset of type " + typeName + " exist in " + assetPath + " path");
        else
            Logger::LogError("Asset of type " + typeName + " doesn't exist in " + assetPath + " path");
    }

private:
    std::shared_ptr<T> FromReference() {
        if (auto held = assetReference.LoadedAsset()) {
            auto typed = std::dynamic_pointer_cast<T>(held);
            if (!typed)
                throw std::runtime_error("The asset of '" + assetReference.RuntimeKey() + "' is not a " +
                                         Engine::TypeRegistry::Instance().NameOf(typeid(T)));
            return typed;
        }
        return assetReference.LoadAsset<T>();
    }

    std::shared_ptr<T> cachedAsset;
    Engine::Storage::AddressableHandle handle;
};

}  // namespace VorlGames::Common
