/*
 * Simulates bundle loading over several frames and keeps a list of the bundles currently loaded. A
 * load does no work by itself: asking for its state checks the frame count, and the first query
 * after enough frames reads the file and registers the bundle under its file name.
 */
#include "platform/storage/AssetBundle.h"

#include "platform/core/Time.h"
#include "platform/storage/FileSystem.h"

#include <algorithm>

namespace Engine::Storage {
namespace {

std::vector<std::shared_ptr<AssetBundle>>& Loaded() {
    static std::vector<std::shared_ptr<AssetBundle>> bundles;
    return bundles;
}

}  // namespace

void AssetBundle::Unload() {
    if (!loaded_) return;
    loaded_ = false;
    // The list may hold the last owner of this object, so no member may be touched after the
    // erase.
    std::erase_if(Loaded(), [this](const std::shared_ptr<AssetBundle>& bundle) { return bundle.get() == this; });
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

std::shared_ptr<AssetBundle> AssetBundle::FromBytes(std::string name, std::vector<std::uint8_t> bytes) {
    const auto& loaded = Loaded();
    // Names are unique among loaded bundles; a duplicate gives null until the first is unloaded.
    if (std::any_of(loaded.begin(), loaded.end(), [&name](const auto& bundle) { return bundle->name() == name; }))
        return nullptr;
    auto bundle = std::make_shared<AssetBundle>();
    bundle->name_ = std::move(name);
    bundle->bytes_ = std::move(bytes);
    bundle->loaded_ = true;
    Loaded().push_back(bundle);
    return bundle;
}

std::shared_ptr<AssetBundleLoad> AssetBundleLoad::LoadFromFileAsync(const std::filesystem::path& file) {
    auto load = std::make_shared<AssetBundleLoad>();
    load->file_ = file;
    load->startFrame_ = Time::frameCount();
    return load;
}

bool AssetBundleLoad::isDone() const {
    if (!completed_ && Time::frameCount() - startFrame_ >= FramesToLoad) Complete();
    return completed_;
}

float AssetBundleLoad::progress() const {
    if (isDone()) return 1.0f;
    // Capped at 0.9, so 1.0 is reported only when the load is done.
    return std::clamp(static_cast<float>(Time::frameCount() - startFrame_) / FramesToLoad, 0.0f, 0.9f);
}

std::shared_ptr<AssetBundle> AssetBundleLoad::assetBundle() const { return isDone() ? bundle_ : nullptr; }

void AssetBundleLoad::Complete() const {
    // Set before reading, so a failed read also ends the load: done, with a null bundle and no
    // retry.
    completed_ = true;
    auto bytes = FileSystem::ReadBytes(file_);
    if (!bytes) return;
    bundle_ = AssetBundle::FromBytes(file_.filename().string(), std::move(bytes).Value());
}

}  // namespace Engine::Storage
