#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine::Storage {

enum class AsyncOperationStatus { None, Succeeded, Failed };

// Content loaded by key; shared by every handle of the same key.
struct AddressableAsset {
    std::string key;
    std::filesystem::path path;
    std::string data;

    std::string_view Text() const { return data; }
    std::span<const std::uint8_t> Bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
    }
};

// One load of addressable content. Copies refer to the same load; the load ends with
// AddressableContent::Release, after which every copy reads as invalid.
class AddressableHandle {
public:
    AddressableHandle() = default;

    bool IsValid() const;
    AsyncOperationStatus Status() const;
    bool IsDone() const { return Status() != AsyncOperationStatus::None; }
    // Null unless the load succeeded and the handle is not released.
    std::shared_ptr<const AddressableAsset> Result() const;
    std::string Key() const;
    std::string Error() const;
    std::uint64_t Id() const { return id_; }

    friend bool operator==(const AddressableHandle&, const AddressableHandle&) = default;

private:
    friend class AddressableContent;
    explicit AddressableHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

// The synchronous core of the addressable content: keys name files under the content root by the
// same rules as Resources. Content stays loaded while any handle of its key is unreleased (a
// reference count per key); an asynchronous front end calls Load from a worker and completes its
// own operation with the handle. Thread-safe.
class AddressableContent {
public:
    static void SetRoot(const std::filesystem::path& folder);
    static std::filesystem::path Root();

    // Always gives a valid handle: Succeeded with the content, or Failed with an error text. Each
    // Load needs one Release.
    static AddressableHandle Load(std::string_view key);
    // Releasing an invalid or already released handle logs a warning and does nothing.
    static void Release(const AddressableHandle& handle);
    static bool Exists(std::string_view key);
    // Unreleased successful handles of the key (0 when not loaded).
    static int ReferenceCount(std::string_view key);
};

}  // namespace Engine::Storage
