#include "model/sphere.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "model/exit_status.h"

namespace glomeran {

Sphere::Sphere(const Sphere& other)
{
    *this = other;
}

Sphere& Sphere::operator=(const Sphere& other)
{
    c.dim = other.c.dim;
    for (float& x : c.comp)
        x = 0.0f;
    c = other.c;
    r = other.r;
    clno = other.clno;
    clsize = other.clsize;
    return *this;
}

std::vector<Sphere> createSphereArray()
{
    try {
        return std::vector<Sphere>(static_cast<size_t>(MAX_SPHERES) + 1);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "glomeran: not enough memory for the %d sphere records\n", MAX_SPHERES + 1);
        std::exit(EXIT_FAILED);
    }
}

bool spheresOverlap(const Sphere& s1, const Sphere& s2, Sphere& scratch)
{
    scratch.c = s1.c;
    scratch.c -= s2.c;
    const double d2 = squaredLength(scratch.c);
    const double s = s1.r + s2.r;
    const double limit = s * s;
    return d2 < limit;
}

double maxRadiusOf(const Sphere* spheres, const IndexList& list)
{
    double biggest = 0.0;
    for (int32_t s : list)
        if (biggest < spheres[s].r)
            biggest = spheres[s].r;
    return biggest;
}

void resetCentres(Sphere* spheres, int32_t first, int32_t last, int32_t d)
{
    for (int32_t i = first; i <= last; ++i) {
        spheres[i].c.dim = d;
        for (int32_t k = 0; k < d; ++k)
            spheres[i].c.comp[k] = 0.0f;
    }
}

void setRadii(Sphere* spheres, int32_t first, int32_t last, double r)
{
    for (int32_t i = first; i <= last; ++i)
        spheres[i].r = r;
}

void setClusterNumbers(Sphere* spheres, int32_t first, int32_t last, int32_t value)
{
    for (int32_t i = first; i <= last; ++i)
        spheres[i].clno = value;
}

} // namespace glomeran
