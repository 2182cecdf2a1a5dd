#pragma once

#include <cstdint>
#include <list>
#include <memory_resource>

namespace glomeran {

// An ordered list of sphere or cluster numbers: a doubly linked list with a
// stored size, constant-time splicing (splice), exchange (swap), stable sort,
// unique and merge. Every traversal runs from the front to the back.
//
// A list takes its nodes from a memory resource: by default the ordinary
// heap; the cluster table's member lists take theirs from the table's pool.
// Splicing and exchanging need lists of the same resource; copies take the
// default one.
using IndexList = std::pmr::list<int32_t>;

} // namespace glomeran
