#pragma once

#include <cstdint>
#include <vector>

namespace glomeran {

// A stable sort by the bits from..to-1 of a 64-bit key, least significant
// digit first, 11 bits at a time; digits that are the same in every record
// are skipped. scratch and counts are the caller's, kept between sorts.
template <typename T, typename Key>
void radixSort(std::vector<T>& records, std::vector<T>& scratch, std::vector<uint32_t>& counts, int32_t from,
               int32_t to, Key key)
{
    constexpr int32_t BITS = 11;
    constexpr uint64_t MASK = (uint64_t(1) << BITS) - 1;
    if (records.size() < 2 || to <= from)
        return;
    const int32_t passes = (to - from + BITS - 1) / BITS;
    counts.assign(static_cast<size_t>(passes) << BITS, 0);
    for (const T& r : records) {
        const uint64_t k = key(r);
        for (int32_t pass = 0; pass < passes; ++pass)
            ++counts[(static_cast<size_t>(pass) << BITS) + ((k >> (from + pass * BITS)) & MASK)];
    }
    scratch.resize(records.size());
    for (int32_t pass = 0; pass < passes; ++pass) {
        const int32_t shift = from + pass * BITS;
        uint32_t* count = &counts[static_cast<size_t>(pass) << BITS];
        if (count[(key(records.front()) >> shift) & MASK] == records.size())
            continue;
        uint32_t sum = 0;
        for (uint64_t b = 0; b <= MASK; ++b) {
            const uint32_t c = count[b];
            count[b] = sum;
            sum += c;
        }
        for (const T& r : records)
            scratch[count[(key(r) >> shift) & MASK]++] = r;
        records.swap(scratch);
    }
}

} // namespace glomeran
