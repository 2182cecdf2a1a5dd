#include "model/ordering.h"

#include <utility>
#include <vector>

namespace glomeran {

bool componentGreater(const Sphere* spheres, int32_t i, int32_t j, int32_t index)
{
    return spheres[i].c.comp[index] > spheres[j].c.comp[index];
}

void quicksortByComponent(const Sphere* spheres, int32_t* a, int32_t left, int32_t right, int32_t index)
{
    // The left parts wait on an explicit stack instead of the call stack:
    // many equal components (all centres at the origin before the first
    // throw) would otherwise recurse once per entry. The parts are disjoint,
    // so the order in which they are sorted does not change the result.
    std::vector<std::pair<int32_t, int32_t>> pending;
    pending.emplace_back(left, right);
    while (!pending.empty()) {
        auto [lo, hi] = pending.back();
        pending.pop_back();
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            swapEntries(a[lo], a[mid]);
            int32_t last = lo;
            for (int32_t i = lo + 1; i <= hi; ++i) {
                if (!componentGreater(spheres, a[i], a[lo], index)) {
                    ++last;
                    swapEntries(a[last], a[i]);
                }
            }
            swapEntries(a[lo], a[last]);
            if (lo < last - 1)
                pending.emplace_back(lo, last - 1);
            lo = last + 1;
        }
    }
}

bool sortByComponent(const Sphere* spheres, int32_t* scratch, const IndexList& list, IndexList& out, int32_t k)
{
    if (list.empty() || &out == &list || k == 0)
        return false;
    const int32_t n = static_cast<int32_t>(list.size());
    int32_t pos = 0;
    for (int32_t s : list)
        scratch[pos++] = s;
    quicksortByComponent(spheres, scratch, 0, n - 1, k < 0 ? -k : k);
    if (k > 0) {
        for (int32_t i = 0; i < n; ++i)
            out.push_back(scratch[i]);
    } else {
        for (int32_t i = 0; i < n; ++i)
            out.push_front(scratch[i]);
    }
    return true;
}

} // namespace glomeran
