#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// Base of assets loaded from the built-in resources and shared by path.
class ResourceAsset {
public:
    virtual ~ResourceAsset() = default;
};

// One shared object per resources path: every asset-reference field and every load that names the
// same file gets the same object while anything holds it, so assets can be compared by identity.
// The file's extension picks its loader; without one registered, the caller's type reads it.
// Main thread only.
class ResourceAssets {
public:
    using Loader = std::function<std::shared_ptr<ResourceAsset>(std::string_view text, const std::string& path)>;

    // extension with its dot: ".popupid".
    static void RegisterLoader(const std::string& extension, Loader loader);

    // The shared object of `path`, loading it when nothing holds it; null when the path names no
    // file or the loader refuses the text.
    static std::shared_ptr<ResourceAsset> Load(std::string_view path, const Loader& fallback = {});
    // The same as T; null (with `wrongType` set) when the object is not a T.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path, bool* wrongType = nullptr) {
        Loader fallback;
        if constexpr (requires(std::string_view text) { T::FromText(text, text); })
            fallback = [](std::string_view text, const std::string& p) -> std::shared_ptr<ResourceAsset> {
                return T::FromText(text, p);
            };
        auto loaded = Load(path, fallback);
        auto typed = std::dynamic_pointer_cast<T>(loaded);
        if (wrongType) *wrongType = loaded && !typed;
        return typed;
    }

    // The file of `path` has a loader registered for its extension.
    static bool HasLoader(std::string_view path);
    // The last path segment without its extension: the asset's name.
    static std::string NameOf(std::string_view path);
    // Forgets every shared object (they live on with their holders).
    static void Clear();
};

}  // namespace Engine
