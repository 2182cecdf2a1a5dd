#pragma once

#include <cstdint>
#include <vector>

#include "model/index_list.h"
#include "model/vec.h"

namespace glomeran {

inline constexpr int32_t MAX_SPHERES = 160000;

struct Sphere {
    Vec c;
    double r = 0.0;
    int32_t clno = 0;
    int32_t clsize = 0;

    Sphere() = default;
    // A scratch record: a centre of dimension d at the origin.
    explicit Sphere(int32_t d) : c(d) {}
    // The target centre takes the source's dimension first, so copying a
    // sphere never reports a dimension mismatch.
    Sphere(const Sphere& other);
    Sphere& operator=(const Sphere& other);
};

// MAX_SPHERES + 1 records, numbered 0..MAX_SPHERES; runs use 1..N. On
// lack of memory a message and exit status 1.
std::vector<Sphere> createSphereArray();

// Strict overlap: the squared centre distance (each component difference
// rounded to float) below (r1 + r2)^2. scratch is reused across calls.
bool spheresOverlap(const Sphere& s1, const Sphere& s2, Sphere& scratch);

// Largest radius among the listed spheres; 0.0 for an empty list.
double maxRadiusOf(const Sphere* spheres, const IndexList& list);

// Range operations over sphere numbers first..last; nothing when last < first.
void resetCentres(Sphere* spheres, int32_t first, int32_t last, int32_t d);
void setRadii(Sphere* spheres, int32_t first, int32_t last, double r);
void setClusterNumbers(Sphere* spheres, int32_t first, int32_t last, int32_t value);

} // namespace glomeran
