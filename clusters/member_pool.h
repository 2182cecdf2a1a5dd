#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace glomeran {

// The nodes of the cluster table's member lists. A count builds one node
// per sphere and the next count's reset frees them all, so nodes come from
// large blocks in the order they are asked for and go back to a free list;
// once every node is back the blocks are handed out from their start again,
// so that the lists of a count lie together in the order they were built.
// Other sizes go to the ordinary heap. Serves one thread, like the table.
class MemberPool final : public std::pmr::memory_resource {
public:
    // Blocks for this many nodes at once, touched, so that the first count
    // of a process pays no more for them than the next.
    void reserve(size_t nodes);

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    static constexpr size_t NODE = 24;
    static constexpr size_t BLOCK_NODES = size_t(1) << 16;

    static bool pooled(size_t bytes, size_t alignment)
    {
        return bytes <= NODE && alignment <= alignof(std::max_align_t) && NODE % alignment == 0;
    }
    // The next block, or a new one.
    void nextBlock();
    void rewind();

    struct FreeNode {
        FreeNode* next;
    };
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t block_ = 0;          // the block handed out from, or blocks_.size()
    std::byte* next_ = nullptr; // its next node
    std::byte* end_ = nullptr;
    FreeNode* free_ = nullptr;
    size_t live_ = 0;
};

} // namespace glomeran
