#pragma once

#include <cstdint>

namespace glomeran {

// Allocations made with operator new and not yet deleted, counted by this
// test program's own operator new and delete. The sanitizer build keeps
// the sanitizer's allocator (LeakSanitizer checks there) and has no count:
// -1.
int64_t liveAllocations();

} // namespace glomeran
