#include "model/vec.h"

#include <ostream>

#include "model/report.h"

namespace glomeran {

Vec::Vec(int32_t d) : dim(d)
{
}

Vec::Vec(const Vec& other) : dim(other.dim)
{
    for (int32_t i = 0; i < dim; ++i)
        comp[i] = other.comp[i];
}

// Copying each component onto itself is harmless.
Vec& Vec::operator=(const Vec& other) // NOLINT(bugprone-unhandled-self-assignment)
{
    if (dim != other.dim) {
        reportError("'=' different dimensionality");
        return *this;
    }
    for (int32_t i = 0; i < dim; ++i)
        comp[i] = other.comp[i];
    return *this;
}

Vec& Vec::operator-=(const Vec& other)
{
    if (dim != other.dim) {
        reportError("'-=' different dimensionality");
        return *this;
    }
    for (int32_t i = 0; i < dim; ++i)
        comp[i] = comp[i] - other.comp[i];
    return *this;
}

Vec operator-(const Vec& a, const Vec& b)
{
    Vec result(a);
    if (a.dim != b.dim) {
        reportError("'-' different dimensionality");
        return result;
    }
    result -= b;
    return result;
}

double squaredLength(const Vec& v)
{
    double sum = 0.0;
    for (int32_t i = 0; i < v.dim; ++i) {
        const double x = v.comp[i];
        sum += x * x;
    }
    return sum;
}

bool belowInDirection(const Vec& v, float x, int32_t k)
{
    if (k < 1 || k > v.dim) {
        reportError("space direction < 1 or > dim");
        fatalExit();
    }
    return v.comp[k - 1] < x;
}

void printVec(std::ostream& out, const Vec& v)
{
    out << '(';
    for (int32_t i = 0; i < v.dim; ++i) {
        if (i > 0)
            out << ',';
        out << v.comp[i];
    }
    out << ')';
}

std::ostream& operator<<(std::ostream& out, const Vec& v)
{
    printVec(out, v);
    return out;
}

} // namespace glomeran
