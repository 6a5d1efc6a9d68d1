/*
 * Carves a parsed document's memory out of large blocks and hands those blocks back together in
 * the destructor. Until the arena is sealed, a request that fits in a page is cut from the current
 * page, and NextPage supplies another page or block when that one runs out. Other requests go to
 * the heap, so do_deallocate must work out from size and address where a buffer came from.
 */
#include "sdk/foundation/json/DocumentArena.h"

#include <algorithm>
#include <functional>
#include <new>

namespace Vantorin {
namespace {

constexpr std::size_t SmallestBlock = 4096;

}  // namespace

DocumentArena::Handle DocumentArena::Create(std::size_t firstBlock) {
    return Handle(new DocumentArena(std::max(firstBlock, SmallestBlock)));
}

DocumentArena::~DocumentArena() {
    for (const Block& block : blocks_) ::operator delete(block.start);
}

void* DocumentArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    if (Sealed() || !FitsInPage(bytes, alignment)) return ::operator new(bytes, std::align_val_t(alignment));
    return Bump(bytes, alignment);
}

void DocumentArena::do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) {
    // A buffer from the blocks goes with them.
    if (!FitsInPage(bytes, alignment) || !InBlocks(pointer)) ::operator delete(pointer, std::align_val_t(alignment));
}

void DocumentArena::Release() noexcept { CountDown(1); }

bool DocumentArena::InBlocks(const void* pointer) const noexcept {
    const auto* byte = static_cast<const std::byte*>(pointer);
    // The pointer may lie outside the block, and only std::less guarantees an order between
    // unrelated pointers.
    const std::less<const std::byte*> before;
    for (const Block& block : blocks_)
        if (!before(byte, block.start) && before(byte, block.start + block.size)) return true;
    return false;
}

std::uintptr_t DocumentArena::NextPage(std::size_t alignment) {
    std::byte* page = pageEnd_;
    if (page == limit_) {
        // Aligned by hand: the allocator's aligned form maps and unmaps large blocks on every document,
        // where its plain form keeps them for the next.
        const std::size_t pages = (nextBlock_ + PageSize - 1) / PageSize;
        // Reserved before the block is obtained, so that push_back cannot throw and leak it.
        blocks_.reserve(blocks_.size() + 1);
        auto* start = static_cast<std::byte*>(::operator new((pages + 1) * PageSize));
        blocks_.push_back({start, (pages + 1) * PageSize});
        const auto address = reinterpret_cast<std::uintptr_t>(start);
        // The extra page pays for this rounding: a block at 0x1010 has its first page at 0x2000,
        // skipping 0xFF0 bytes.
        page = start + (((address + PageSize - 1) & ~(std::uintptr_t(PageSize) - 1)) - address);
        limit_ = page + pages * PageSize;
        nextBlock_ = pages * PageSize * 2;
    }
    *reinterpret_cast<DocumentArena**>(page) = this;
    pageEnd_ = page + PageSize;
    const auto room = reinterpret_cast<std::uintptr_t>(page) + PageHeader;
    return (room + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
}

}  // namespace Vantorin
