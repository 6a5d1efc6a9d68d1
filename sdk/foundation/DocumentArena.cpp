#include "sdk/foundation/DocumentArena.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>

namespace Vantorin {
namespace {

constexpr std::size_t SmallestBlock = 4096;

std::byte* AlignUp(std::byte* pointer, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    return reinterpret_cast<std::byte*>((address + alignment - 1) & ~(std::uintptr_t(alignment) - 1));
}

}  // namespace

DocumentArena::Handle DocumentArena::Create(std::size_t firstBlock) {
    return Handle(new DocumentArena(std::max(firstBlock, SmallestBlock)));
}

DocumentArena::~DocumentArena() {
    for (const Block& block : blocks_) ::operator delete(block.start, std::align_val_t(alignof(std::max_align_t)));
}

void* DocumentArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (Sealed()) return ::operator new(bytes, std::align_val_t(alignment));
    std::byte* start = AlignUp(cursor_, alignment);
    if (!cursor_ || start + bytes > limit_) {
        AddBlock(bytes + alignment);
        start = AlignUp(cursor_, alignment);
    }
    cursor_ = start + bytes;
    // Only the reader's thread counts up, before sealing: a plain step.
    inUse_.store(inUse_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return start;
}

void DocumentArena::do_deallocate(void* pointer, std::size_t, std::size_t alignment) {
    if (!InBlocks(pointer)) {
        ::operator delete(pointer, std::align_val_t(alignment));
        return;
    }
    // Pieces of the blocks are not reused; they only count down.
    if (!Sealed()) {
        inUse_.store(inUse_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return;
    }
    Release();
}

void DocumentArena::Release() noexcept {
    if (inUse_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool DocumentArena::InBlocks(const void* pointer) const noexcept {
    const auto* byte = static_cast<const std::byte*>(pointer);
    const std::less<const std::byte*> before;
    for (const Block& block : blocks_)
        if (!before(byte, block.start) && before(byte, block.start + block.size)) return true;
    return false;
}

void DocumentArena::AddBlock(std::size_t atLeast) {
    const std::size_t size = std::max(nextBlock_, atLeast);
    blocks_.reserve(blocks_.size() + 1);
    auto* start = static_cast<std::byte*>(::operator new(size, std::align_val_t(alignof(std::max_align_t))));
    blocks_.push_back({start, size});
    cursor_ = start;
    limit_ = start + size;
    nextBlock_ = size * 2;
}

}  // namespace Vantorin
