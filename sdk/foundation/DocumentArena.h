#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace Vantorin {

// The memory of one parsed document: its trees, maps and value cells are cut from a few large blocks
// while the reader runs, so that building a document costs a handful of allocations instead of several
// per member, and freeing it returns the blocks at once.
//
// Lifetime: the arena counts the pieces it handed out that are still in use, plus the reader's handle,
// and frees its blocks when the count reaches none. A cell taken out of the tree therefore stays valid
// after the tree is gone, and one kept cell keeps the whole document's blocks.
//
// Threads: the reader fills the arena from one thread, then seals it before the tree is handed out, so
// the count needs no atomic step per node while reading. After Seal, allocations go to the heap and
// pieces of the blocks are never reused, so later edits of the tree, from any thread, neither race on
// the blocks nor grow them; pieces given back from any thread count down atomically.
class DocumentArena final : public std::pmr::memory_resource {
public:
    struct Releaser {
        void operator()(DocumentArena* arena) const noexcept { arena->Release(); }
    };
    using Handle = std::unique_ptr<DocumentArena, Releaser>;

    // A new arena and the reader's handle on it; `firstBlock`: the bytes of the first block, later
    // blocks double.
    static Handle Create(std::size_t firstBlock);

    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    void Seal() noexcept { sealed_.store(true, std::memory_order_release); }

private:
    explicit DocumentArena(std::size_t firstBlock) : nextBlock_(firstBlock) {}
    ~DocumentArena() override;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    bool Sealed() const noexcept { return sealed_.load(std::memory_order_acquire); }
    bool InBlocks(const void* pointer) const noexcept;
    void AddBlock(std::size_t atLeast);
    void Release() noexcept;

    struct Block {
        std::byte* start;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::byte* cursor_ = nullptr;
    std::byte* limit_ = nullptr;
    std::size_t nextBlock_;
    std::atomic<bool> sealed_{false};
    std::atomic<std::size_t> inUse_{1};  // the reader's handle
};

// A standard allocator over a DocumentArena, for std::allocate_shared: what it allocates keeps the
// arena alive until it is given back.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(DocumentArena& arena) noexcept : arena_(&arena) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena_(&other.Arena()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* pointer, std::size_t n) noexcept { arena_->deallocate(pointer, n * sizeof(T), alignof(T)); }

    DocumentArena& Arena() const noexcept { return *arena_; }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return arena_ == &other.Arena();
    }

private:
    DocumentArena* arena_;
};

}  // namespace Vantorin
