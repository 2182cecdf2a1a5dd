#pragma once

#include <cstdint>
#include <iosfwd>

namespace glomeran {

inline constexpr int32_t VEC_CAPACITY = 3;

// A point or displacement. dim is checked on every two-operand operation,
// so that vectors of different spaces are never mixed silently.
struct Vec {
    int32_t dim = 0;
    float comp[VEC_CAPACITY] = {0.0f, 0.0f, 0.0f};

    Vec() = default;
    // All components 0; d must lie in 0..VEC_CAPACITY.
    explicit Vec(int32_t d);
    Vec(const Vec& other);

    // On a dimension mismatch these report and leave the target unchanged.
    Vec& operator=(const Vec& other);
    Vec& operator-=(const Vec& other);

    float& operator[](int32_t i) { return comp[i]; }
    float operator[](int32_t i) const { return comp[i]; }
    int32_t dimension() const { return dim; }
};

// Reports "'-' different dimensionality" and yields a on a mismatch.
Vec operator-(const Vec& a, const Vec& b);

// Sum of the squared components in double precision; 0.0 for dim <= 0.
double squaredLength(const Vec& v);

// True when component k-1 is strictly below x; a direction outside 1..dim
// is fatal.
bool belowInDirection(const Vec& v, float x, int32_t k);

// "(0.5,0.25,1)": default float notation, no blanks.
void printVec(std::ostream& out, const Vec& v);
std::ostream& operator<<(std::ostream& out, const Vec& v);

} // namespace glomeran
