#pragma once

#include <cstddef>

namespace glomeran {

// Leaves this process (a child) about headroom bytes to allocate: the
// address space is limited to what is mapped now and headroom more, and what
// the heap holds free from earlier work is taken, so that only headroom is
// left whatever ran before.
void leaveLittleMemory(size_t headroom = size_t{1} << 20);

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the address sanitizer reserves the address space itself"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

} // namespace glomeran
