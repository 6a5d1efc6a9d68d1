/*
 * Cuts buffers from growing blocks while a document is read, and takes them from the heap once the
 * arena is sealed. Freeing goes by the buffer's address and not by the sealed flag, since one cut
 * before Seal may come back after it.
 */
#include "sdk/foundation/DocumentArena.h"

#include <algorithm>
#include <functional>
#include <new>

namespace Vantorin {
namespace {

constexpr std::size_t SmallestBlock = 4096;
constexpr std::align_val_t BlockAlignment{alignof(std::max_align_t)};

}  // namespace

thread_local DocumentArena::Freeing DocumentArena::freeing_{nullptr, 0};

DocumentArena::Handle DocumentArena::Create(std::size_t firstBlock) {
    return Handle(new DocumentArena(std::max(firstBlock, SmallestBlock)));
}

DocumentArena::~DocumentArena() {
    for (const Block& block : blocks_) ::operator delete(block.start, BlockAlignment);
}

void* DocumentArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (Sealed()) return ::operator new(bytes, std::align_val_t(alignment));
    return Bump(bytes, alignment);
}

void DocumentArena::do_deallocate(void* pointer, std::size_t, std::size_t alignment) {
    // A buffer from the blocks goes with them.
    if (!InBlocks(pointer)) ::operator delete(pointer, std::align_val_t(alignment));
}

void DocumentArena::Release() noexcept { CountDown(1); }

bool DocumentArena::InBlocks(const void* pointer) const noexcept {
    const auto* byte = static_cast<const std::byte*>(pointer);
    // std::less orders pointers into different blocks too, where a plain comparison gives no
    // specified result.
    const std::less<const std::byte*> before;
    for (const Block& block : blocks_)
        if (!before(byte, block.start) && before(byte, block.start + block.size)) return true;
    return false;
}

std::uintptr_t DocumentArena::AddBlock(std::size_t bytes, std::size_t alignment) {
    // The added alignment leaves room to round the start up: with 4096 next, 10000 bytes aligned
    // to 16 get a block of 10016, and the next is 20032.
    const std::size_t size = std::max(nextBlock_, bytes + alignment);
    // Room is made first, so push_back cannot throw and lose the new block.
    blocks_.reserve(blocks_.size() + 1);
    auto* start = static_cast<std::byte*>(::operator new(size, BlockAlignment));
    blocks_.push_back({start, size});
    cursor_ = start;
    limit_ = start + size;
    nextBlock_ = size * 2;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    return (address + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
}

}  // namespace Vantorin
