#pragma once

#include <cstdint>
#include <list>

// An ordered list of sphere or cluster numbers: a doubly linked list with a
// stored size, constant-time splicing (splice), exchange (swap), stable sort,
// unique and merge. Every traversal runs from the front to the back.
using IndexList = std::list<int32_t>;
