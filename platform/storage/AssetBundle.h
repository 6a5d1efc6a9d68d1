#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Storage {

// A packed file of content, named after its file, listed among the loaded bundles until unloaded.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    const std::string& name() const { return name_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    bool IsLoaded() const { return loaded_; }
    // Leaves the list of loaded bundles; the bytes stay readable for holders.
    void Unload();

    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // A bundle of bytes received whole (a web request's answer), listed as loaded under that name;
    // none when a bundle of that name is loaded already.
    static std::shared_ptr<AssetBundle> FromBytes(std::string name, std::vector<std::uint8_t> bytes);

private:
    friend class AssetBundleLoad;
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    bool loaded_ = false;
};

// A bundle file read over a few frames. Done with no bundle when the file is missing or a bundle of
// that name is already loaded.
class AssetBundleLoad {
public:
    static constexpr int FramesToLoad = 3;

    static std::shared_ptr<AssetBundleLoad> LoadFromFileAsync(const std::filesystem::path& file);

    bool isDone() const;
    float progress() const;
    // None until done, and none for a failed load.
    std::shared_ptr<AssetBundle> assetBundle() const;

private:
    void Complete() const;

    std::filesystem::path file_;
    std::int64_t startFrame_ = 0;
    mutable bool completed_ = false;
    mutable std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace Engine::Storage
