#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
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
// Layout: blocks are cut into aligned pages, each opening with the arena's address, and nothing cut
// from a block crosses into the next page. A piece thus finds its arena from its own address, so the
// allocator a shared piece carries is empty: a document has a piece per member. A buffer too large for
// a page comes from the heap.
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
    // Defined here, constant-initialised: read without a call through the thread's initialiser.
    static constinit inline thread_local Freeing freeing_{nullptr, 0};
    // The arena this thread's reader is filling.
    static constinit inline thread_local DocumentArena* filling_ = nullptr;

    static constexpr std::size_t PageSize = 4096;
    // The arena's address at the start of each page.
    static constexpr std::size_t PageHeader = sizeof(DocumentArena*);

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

    // The pieces that ArenaAllocator allocates on this thread, while alive, come from `arena`.
    class FillingScope {
    public:
        explicit FillingScope(DocumentArena& arena) noexcept : saved_(std::exchange(filling_, &arena)) {}
        ~FillingScope() { filling_ = saved_; }
        FillingScope(const FillingScope&) = delete;
        FillingScope& operator=(const FillingScope&) = delete;

    private:
        DocumentArena* saved_;
    };
    // The arena this thread fills; only inside a FillingScope.
    static DocumentArena& Filling() noexcept { return *filling_; }
    // The arena a counted piece came from.
    static DocumentArena& Of(const void* piece) noexcept {
        const auto page = reinterpret_cast<std::uintptr_t>(piece) & ~(std::uintptr_t(PageSize) - 1);
        return **reinterpret_cast<DocumentArena* const*>(page);
    }

    // A counted piece; only before Seal.
    void* TakePiece(std::size_t bytes, std::size_t alignment) {
        if (!FitsInPage(bytes, alignment)) throw std::bad_alloc();
        // Only the reader's thread counts up, before sealing: a plain step.
        inUse_.store(inUse_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return Bump(bytes, alignment);
    }
    void GiveBackPiece() noexcept {
        // Pieces of the blocks are not reused; they only count down.
        if (freeing_.arena == this)
            ++freeing_.pending;
        else
            CountDown(1);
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

    // For at most a page's room.
    void* Bump(std::size_t bytes, std::size_t alignment) {
        auto start = (reinterpret_cast<std::uintptr_t>(cursor_) + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
        if (start + bytes > reinterpret_cast<std::uintptr_t>(pageEnd_)) start = NextPage(alignment);
        cursor_ = reinterpret_cast<std::byte*>(start + bytes);
        return reinterpret_cast<void*>(start);
    }
    static constexpr bool FitsInPage(std::size_t bytes, std::size_t alignment) {
        return bytes + alignment <= PageSize - PageHeader;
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
    // Opens the next page, in a new block when this one is full, and returns the aligned start of its room.
    std::uintptr_t NextPage(std::size_t alignment);
    void Release() noexcept;

    struct Block {
        std::byte* start;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::byte* cursor_ = nullptr;
    std::byte* pageEnd_ = nullptr;
    std::byte* limit_ = nullptr;
    std::size_t nextBlock_;
    std::atomic<bool> sealed_{false};
    std::atomic<std::size_t> inUse_{1};  // the reader's handle
};

// A standard allocator of counted pieces of the DocumentArena this thread is filling, for
// std::allocate_shared: what it allocates keeps its arena alive until it is given back. It holds nothing,
// so a shared piece carries no copy of it. Allocates only inside a DocumentArena::FillingScope.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    ArenaAllocator() noexcept = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(DocumentArena::Filling().TakePiece(n * sizeof(T), alignof(T)));
    }
    template <class U>
    void destroy(U* piece) noexcept {
        const DocumentArena::FreeingScope scope(DocumentArena::Of(piece));
        piece->~U();
    }
    void deallocate(T* piece, std::size_t) noexcept { DocumentArena::Of(piece).GiveBackPiece(); }

    template <class U>
    bool operator==(const ArenaAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Vantorin
