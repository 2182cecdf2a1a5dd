#include "brute_force.h"

#include "clusters/cluster_table.h"
#include "clusters/count_pass.h"
#include "clusters/model_context.h"
#include "spanning/spanning.h"

#include <algorithm>
#include <array>
#include <deque>
#include <random>

namespace glomeran {

BruteCount bruteCount(const std::vector<Centre>& centres, double R, Boundary boundary)
{
    const auto n = static_cast<int32_t>(centres.size());
    const bool periodic = boundary == Boundary::Periodic;
    // Adjacency with the image shift of x_j - x_i on every edge.
    struct Edge {
        int32_t to;
        int32_t s[3];
    };
    std::vector<std::vector<Edge>> edges(static_cast<size_t>(n));
    const double limit = (R + R) * (R + R);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            if (i == j)
                continue;
            Edge e{j, {0, 0, 0}};
            double d2 = 0.0;
            for (int32_t k = 0; k < 3; ++k) {
                float d = centres[static_cast<size_t>(j)].x[k] - centres[static_cast<size_t>(i)].x[k];
                if (periodic)
                    e.s[k] = minimumImage(d);
                d2 += static_cast<double>(d) * d;
            }
            if (d2 < limit)
                edges[static_cast<size_t>(i)].push_back(e);
        }

    BruteCount out;
    out.component.assign(static_cast<size_t>(n), -1);
    out.size.assign(static_cast<size_t>(n), 0);
    std::vector<std::array<int32_t, 3>> image(static_cast<size_t>(n));
    const float low = static_cast<float>(R);
    const float high = static_cast<float>(1.0 - R);
    for (int32_t root = 0; root < n; ++root) {
        if (out.component[static_cast<size_t>(root)] >= 0)
            continue;
        std::vector<int32_t> members{root};
        out.component[static_cast<size_t>(root)] = root;
        image[static_cast<size_t>(root)] = {0, 0, 0};
        bool wraps[3] = {false, false, false};
        std::deque<int32_t> queue{root};
        while (!queue.empty()) {
            const int32_t u = queue.front();
            queue.pop_front();
            for (const Edge& e : edges[static_cast<size_t>(u)]) {
                std::array<int32_t, 3> expected;
                for (int32_t k = 0; k < 3; ++k)
                    expected[static_cast<size_t>(k)] = image[static_cast<size_t>(u)][static_cast<size_t>(k)] - e.s[k];
                if (out.component[static_cast<size_t>(e.to)] < 0) {
                    out.component[static_cast<size_t>(e.to)] = root;
                    image[static_cast<size_t>(e.to)] = expected;
                    members.push_back(e.to);
                    queue.push_back(e.to);
                } else {
                    for (int32_t k = 0; k < 3; ++k)
                        wraps[k] = wraps[k] || expected[static_cast<size_t>(k)] !=
                                                   image[static_cast<size_t>(e.to)][static_cast<size_t>(k)];
                }
            }
        }
        for (int32_t m : members)
            out.size[static_cast<size_t>(m)] = static_cast<int32_t>(members.size());
        ++out.clusters;
        out.biggest = std::max(out.biggest, static_cast<int32_t>(members.size()));
        for (int32_t k = 0; k < 3; ++k) {
            bool spans = wraps[k];
            if (!periodic) {
                bool touchesLow = false;
                bool touchesHigh = false;
                for (int32_t m : members) {
                    const float v = centres[static_cast<size_t>(m)].x[k];
                    touchesLow = touchesLow || v < low;
                    touchesHigh = touchesHigh || !(v < high);
                }
                spans = touchesLow && touchesHigh;
            }
            out.spanning[k] += spans;
        }
    }
    return out;
}

std::vector<Centre> mixedConfiguration(uint32_t seed, int32_t N)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Centre> c(static_cast<size_t>(N));
    for (Centre& x : c)
        for (float& v : x.x)
            v = unit(engine);
    // A few repeats of earlier centres, and a few on a common line.
    for (int32_t i = 1; i < N; ++i) {
        const uint32_t r = engine() % 8;
        if (r == 0)
            c[static_cast<size_t>(i)] = c[engine() % static_cast<uint32_t>(i)];
        else if (r == 1)
            c[static_cast<size_t>(i)].x[1] = c[static_cast<size_t>(i)].x[2] = 0.5f;
    }
    return c;
}

BruteCount viewerCount(const std::vector<Centre>& centres, double R)
{
    const auto n = static_cast<int32_t>(centres.size());
    // Arrays as long as the count needs, which is cheaper than a whole
    // model for each of the many small counts.
    std::vector<Sphere> spheres(static_cast<size_t>(n) + 1, Sphere(3));
    std::vector<Cluster> table(static_cast<size_t>(n) + 1);
    const OwnedWorkspace workspace = makeWorkspace();
    const ModelContext model{spheres.data(), table.data(), workspace.get()};
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < 3; ++k)
            model.spheres[i + 1].c.comp[k] = centres[static_cast<size_t>(i)].x[k];
    setRadii(model.spheres, 1, n, R);
    IndexList all;
    appendRange(all, n);
    const CountResult count = countSpheres(model, all, n, R);
    markSpanningInUnitCube(model.spheres, all, model.table, n, R);

    BruteCount out;
    out.clusters = count.clusters;
    out.biggest = count.biggest;
    out.component.assign(static_cast<size_t>(n), 0);
    out.size.assign(static_cast<size_t>(n), 0);
    for (int32_t c = 1; c <= count.clusters; ++c) {
        const Cluster& cluster = model.table[c];
        const int32_t lowest = *std::min_element(cluster.members.begin(), cluster.members.end()) - 1;
        for (int32_t s : cluster.members) {
            out.component[static_cast<size_t>(s) - 1] = lowest;
            out.size[static_cast<size_t>(s) - 1] = static_cast<int32_t>(cluster.members.size());
        }
        for (int32_t k = 0; k < 3; ++k)
            out.spanning[k] += (cluster.dirbits >> k) & 1;
    }
    return out;
}

} // namespace glomeran
