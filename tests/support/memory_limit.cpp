#include "support/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>

namespace glomeran {

void leaveLittleMemory(size_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    statm.close();
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);

    // Everything allocated, big pieces first, chained through the pieces
    // themselves; then the first ones given back, headroom in all.
    struct Piece {
        Piece* next;
        size_t size;
    };
    Piece* first = nullptr;
    Piece** last = &first;
    for (size_t size : {size_t{1} << 20, size_t{1} << 16, size_t{1} << 12, size_t{256}, sizeof(Piece)}) {
        while (void* p = std::malloc(size)) {
            *last = new (p) Piece{nullptr, size};
            last = &(*last)->next;
        }
    }
    size_t freed = 0;
    while (first && freed < headroom) {
        Piece* next = first->next;
        freed += first->size;
        std::free(first);
        first = next;
    }
}

} // namespace glomeran
