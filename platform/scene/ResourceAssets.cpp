/*
 * Loads text assets and hands out one shared object per file, held here by weak_ptr so that the
 * cache keeps nothing alive. Load resolves the path, tries the cache, then picks the loader by
 * extension or takes the caller's fallback. A loader has to be registered before the first Load
 * that needs it.
 */
#include "platform/scene/ResourceAssets.h"

#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

#include <map>
#include <unordered_map>

namespace Engine {
namespace {

struct State {
    std::map<std::string, ResourceAssets::Loader, std::less<>> loaders;
    std::unordered_map<std::string, std::weak_ptr<ResourceAsset>> shared;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

void ResourceAssets::RegisterLoader(const std::string& extension, Loader loader) {
    TheState().loaders.insert_or_assign(extension, std::move(loader));
}

std::shared_ptr<ResourceAsset> ResourceAssets::Load(std::string_view path, const Loader& fallback) {
    auto file = Storage::Resources::Resolve(path);
    if (!file) return nullptr;
    auto& state = TheState();
    // Keyed by the resolved file, so two spellings that resolve to one file share an object.
    const std::string key = file->lexically_normal().generic_string();
    // An expired entry falls through to a fresh load, which overwrites it.
    if (auto it = state.shared.find(key); it != state.shared.end())
        if (auto held = it->second.lock()) return held;
    const Loader* loader = &fallback;
    if (auto it = state.loaders.find(file->extension().string()); it != state.loaders.end()) loader = &it->second;
    if (!*loader) return nullptr;
    auto text = Storage::Resources::LoadText(path);
    if (!text) return nullptr;
    std::shared_ptr<ResourceAsset> asset;
    try {
        asset = (*loader)(*text, std::string(path));
    } catch (const std::exception& e) {
        Debug::LogError("Asset '" + std::string(path) + "' could not be read: " + e.what());
    }
    // Failures are not remembered, so the next call tries again.
    if (asset) state.shared[key] = asset;
    return asset;
}

bool ResourceAssets::HasLoader(std::string_view path) {
    auto file = Storage::Resources::Resolve(path);
    return file && TheState().loaders.contains(file->extension().string());
}

std::string ResourceAssets::NameOf(std::string_view path) {
    auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "ui/Ok.v2.json" gives "Ok.v2"; a name that starts with its only dot is kept whole.
    if (auto dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

void ResourceAssets::Clear() { TheState().shared.clear(); }

}  // namespace Engine
