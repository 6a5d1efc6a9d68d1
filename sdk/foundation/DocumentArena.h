#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <utility>
#include <vector>

namespace Vantorin {

// The memory of one parsed document: its trees, maps and value cells are cut from a few large blocks
// while the reader runs, so that building a document costs a handful of allocations instead of several
// per member, and freeing it returns the blocks at once.
//
// Lifetime: the arena counts the shared pieces it handed out (trees, their maps, cells: what
// ArenaAllocator gives to std::allocate_shared) that are still in use, plus the reader's handle, and
// frees its blocks when the count reaches none. A cell taken out of the tree therefore stays valid after
// the tree is gone, and one kept cell keeps the whole document's blocks. Buffers taken through the
// memory resource (a map's entries) are not counted: they belong to a map that is itself a counted
// piece, and go before it.
//
// Threads: the reader fills the arena from one thread, then seals it before the tree is handed out, so
// the count needs no atomic step per node while reading. After Seal, buffers come from the heap and
// pieces of the blocks are never reused, so later edits of the tree, from any thread, neither race on
// the blocks nor grow them; pieces given back from any thread count down atomically.
class DocumentArena final : public std::pmr::memory_resource {
    // The arena whose pieces this thread is freeing, and how many it has given back meanwhile.
    struct Freeing {
        DocumentArena* arena;
        std::size_t pending;
    };
    static thread_local Freeing freeing_;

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

    // A counted piece; only before Seal.
    void* TakePiece(std::size_t bytes, std::size_t alignment) {
        // Only the reader's thread counts up, before sealing: a plain step.
        inUse_.store(inUse_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return Bump(bytes, alignment);
    }
    void GiveBackPiece() noexcept {
        // Pieces of the blocks are not reused; they only count down.
        if (freeing_.arena == this) ++freeing_.pending;
        else CountDown(1);
    }

    // While a piece is destroyed, the pieces of the same arena that its destruction frees on this thread
    // (the rest of a document, as a rule) count down once at the end: the piece itself is still counted
    // until then, so the arena cannot go in between, and a document is freed without one atomic step per
    // member.
    class FreeingScope {
    public:
        explicit FreeingScope(DocumentArena& arena) noexcept : saved_(freeing_), opened_(freeing_.arena != &arena) {
            if (opened_) freeing_ = {&arena, 0};
        }
        ~FreeingScope() {
            if (!opened_) return;
            const Freeing done = std::exchange(freeing_, saved_);
            if (done.pending) done.arena->CountDown(done.pending);
        }
        FreeingScope(const FreeingScope&) = delete;
        FreeingScope& operator=(const FreeingScope&) = delete;

    private:
        Freeing saved_;
        bool opened_;
    };

private:
    explicit DocumentArena(std::size_t firstBlock) : nextBlock_(firstBlock) {}
    ~DocumentArena() override;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    void* Bump(std::size_t bytes, std::size_t alignment) {
        auto start = (reinterpret_cast<std::uintptr_t>(cursor_) + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
        if (start + bytes > reinterpret_cast<std::uintptr_t>(limit_)) start = AddBlock(bytes, alignment);
        cursor_ = reinterpret_cast<std::byte*>(start + bytes);
        return reinterpret_cast<void*>(start);
    }
    bool Sealed() const noexcept { return sealed_.load(std::memory_order_acquire); }
    void CountDown(std::size_t pieces) noexcept {
        // Before Seal only the reader's thread holds pieces: a plain step.
        if (!Sealed()) {
            const std::size_t left = inUse_.load(std::memory_order_relaxed) - pieces;
            inUse_.store(left, std::memory_order_relaxed);
            if (left == 0) delete this;
        } else if (inUse_.fetch_sub(pieces, std::memory_order_acq_rel) == pieces) {
            delete this;
        }
    }
    bool InBlocks(const void* pointer) const noexcept;
    // Starts a new block and returns the aligned start of `bytes` in it.
    std::uintptr_t AddBlock(std::size_t bytes, std::size_t alignment);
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

// A standard allocator of counted pieces of a DocumentArena, for std::allocate_shared: what it allocates
// keeps the arena alive until it is given back. Allocates only while the arena is being filled.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(DocumentArena& arena) noexcept : arena_(&arena) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena_(&other.Arena()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(arena_->TakePiece(n * sizeof(T), alignof(T))); }
    template <class U>
    void destroy(U* piece) noexcept {
        const DocumentArena::FreeingScope scope(*arena_);
        piece->~U();
    }
    void deallocate(T*, std::size_t) noexcept { arena_->GiveBackPiece(); }

    DocumentArena& Arena() const noexcept { return *arena_; }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return arena_ == &other.Arena();
    }

private:
    DocumentArena* arena_;
};

}  // namespace Vantorin
