#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "clusters/model_context.h"
#include "model/depth.h"
#include "model/params.h"
#include "model/random.h"
#include "test_fast_identity.h"

using namespace glomeran;

namespace {

// Every configuration the menu can ask for: each N with each radius factor,
// on the spheres of "Initialize" (seed 4, all 160000 thrown), counted at the
// depth the program chooses, with the spanning detection of a counting run.
const int32_t MENU_N[] = {39, 312, 625, 1250, 2500, 5000, 10000, 20000, 40000, 80000, 160000};
const double MENU_FACTORS[] = {0.25, 0.55, 0.70, 0.80, 0.90, 0.95, 0.96, 0.97, 0.98, 0.99,
                               1.00, 1.01, 1.02, 1.03, 1.04, 1.05, 1.10, 1.20, 2.00};

struct MenuCase {
    int32_t N;
    double factor;
};

void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << "N=" << c.N << " x" << c.factor;
}

std::vector<MenuCase> menuCases()
{
    std::vector<MenuCase> cases;
    for (int32_t N : MENU_N)
        for (double factor : MENU_FACTORS) {
#ifdef __SANITIZE_ADDRESS__
            // The reference takes seconds for the large N under the
            // sanitizers: all factors up to 10000, three beyond.
            if (N > 10000 && (N > 40000 || (factor != 0.25 && factor != 1.00 && factor != 2.00)))
                continue;
#endif
            cases.push_back({N, factor});
        }
    return cases;
}

class MenuConfigurations : public ::testing::TestWithParam<MenuCase> {
protected:
    ModelStorage storage;
    const ModelContext model = storage.context();
};

TEST_P(MenuConfigurations, SameAsCellByCell)
{
    const MenuCase c = GetParam();
    resetCentres(model.spheres, 0, MAX_SPHERES, 3);
    seedGenerator(4);
    throwSpheres(model.spheres, 1, MAX_SPHERES);
    const double R = c.factor * criticalRadius(c.N, 1.0f, 3);
    setRadii(model.spheres, 1, c.N, R);
    const int32_t depth = subdivisionDepth(3, c.N, R);
    EXPECT_TRUE(sameAsCellByCell(model, c.N, {depth, R, {}})) << "N=" << c.N << " x" << c.factor << " L=" << depth;
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuConfigurations, ::testing::ValuesIn(menuCases()),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             return "N" + std::to_string(info.param.N) + "_x" +
                                    std::to_string(static_cast<int>(info.param.factor * 100 + 0.5));
                         });

// Far above the critical radius, up to the largest factor the batch tool
// takes, where the count joins cells instead of testing every pair.
const double BATCH_FACTORS[] = {2.5, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};

std::vector<MenuCase> batchCases()
{
    std::vector<MenuCase> cases;
    for (int32_t N : {2500, 20000, 160000})
        for (double factor : BATCH_FACTORS) {
#ifdef __SANITIZE_ADDRESS__
            // The reference takes minutes for 160000 spheres there.
            if (N > 20000)
                continue;
#endif
            cases.push_back({N, factor});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BatchFactors, MenuConfigurations, ::testing::ValuesIn(batchCases()),
                         [](const ::testing::TestParamInfo<MenuCase>& info) {
                             return "N" + std::to_string(info.param.N) + "_x" +
                                    std::to_string(static_cast<int>(info.param.factor * 100 + 0.5));
                         });

} // namespace
