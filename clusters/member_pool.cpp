#include "clusters/member_pool.h"

#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A node back in the pool is poisoned but for the link of the free list, so
// that the address sanitizer still catches the use of a freed node.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace glomeran {

void MemberPool::reserve(size_t nodes)
{
    while (blocks_.size() * BLOCK_NODES < nodes) {
        blocks_.emplace_back(new std::byte[BLOCK_NODES * NODE]);
        std::memset(blocks_.back().get(), 0, BLOCK_NODES * NODE);
        POOL_POISON(blocks_.back().get(), BLOCK_NODES * NODE);
    }
    if (next_ == nullptr)
        rewind();
}

void MemberPool::rewind()
{
    free_ = nullptr;
    block_ = 0;
    next_ = end_ = nullptr;
    if (!blocks_.empty()) {
        next_ = blocks_[0].get();
        end_ = next_ + BLOCK_NODES * NODE;
    }
}

void MemberPool::nextBlock()
{
    if (next_ != nullptr)
        ++block_;
    if (block_ == blocks_.size()) {
        blocks_.emplace_back(new std::byte[BLOCK_NODES * NODE]);
        POOL_POISON(blocks_.back().get(), BLOCK_NODES * NODE);
    }
    next_ = blocks_[block_].get();
    end_ = next_ + BLOCK_NODES * NODE;
}

void* MemberPool::do_allocate(size_t bytes, size_t alignment)
{
    if (!pooled(bytes, alignment))
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    ++live_;
    if (free_ != nullptr) {
        FreeNode* node = free_;
        free_ = node->next;
        POOL_UNPOISON(node, NODE);
        return node;
    }
    if (next_ == end_)
        nextBlock();
    std::byte* node = next_;
    next_ += NODE;
    POOL_UNPOISON(node, NODE);
    return node;
}

void MemberPool::do_deallocate(void* p, size_t bytes, size_t alignment)
{
    if (!pooled(bytes, alignment)) {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
        return;
    }
    if (--live_ == 0) {
        for (const auto& block : blocks_)
            POOL_POISON(block.get(), BLOCK_NODES * NODE);
        rewind();
        return;
    }
    FreeNode* node = static_cast<FreeNode*>(p);
    node->next = free_;
    free_ = node;
    POOL_POISON(static_cast<std::byte*>(p) + sizeof(FreeNode), NODE - sizeof(FreeNode));
}

} // namespace glomeran
