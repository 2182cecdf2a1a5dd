#pragma once

// The command line of glomeran-batch: a research run (a series of passes,
// counted at one or more radii or swept for their critical radii), its
// tables and files, the picture of its last pass, or the merge of earlier
// runs' tables.

#include <cstdint>
#include <string>
#include <vector>

#include "model/sphere.h"
#include "research/boundary.h"
#include "research/series.h"

namespace glomeran {

// The views a picture can show, in the viewer's fixed drawing order.
enum BatchView : uint32_t {
    VIEW_INITIAL = 1u << 0, // initialshow
    VIEW_SHOW1 = 1u << 1,   // cluster-wise
    VIEW_SHOW2 = 1u << 2,   // xy
    VIEW_SHOW3 = 1u << 3,   // xz
    VIEW_SHOW4 = 1u << 4,   // xzZ
    VIEW_SHOW7 = 1u << 5,   // random order
    VIEW_SHOW5 = 1u << 6,   // xy, decreasing z
    VIEW_SHOW6 = 1u << 7,   // xy, increasing z
};

inline constexpr int32_t BATCH_MAX_THROWS = 1000000;
inline constexpr double BATCH_MAX_RADIUS_FACTOR = 10.0;
inline constexpr int32_t BATCH_MAX_BOX_SIDE = 10000;
inline constexpr double BATCH_MAX_DRAW_RADIUS = 100.0;
// The classic generator's first pass throws the viewer's spheres, as
// "Initialize" does, and its period allows no more; mt19937_64 goes to the
// limit of the threshold sweep's sphere numbers.
inline constexpr int32_t BATCH_MAX_SPHERES_CLASSIC = MAX_SPHERES;
inline constexpr int32_t BATCH_MAX_SPHERES = 16777216;
inline constexpr size_t BATCH_MAX_RADII = 10000;
inline constexpr int32_t BATCH_MAX_JOBS = 256;

// Which quantity a radius list gives.
enum class RadiusUnit { Factor, Radius, Eta };

struct BatchOptions {
    int32_t spheres = 2500;
    RadiusUnit radiusUnit = RadiusUnit::Factor;
    std::vector<double> radiusValues{1.0}; // in the order given
    bool radiusGiven = false;
    int64_t throws = 1;
    uint64_t firstPass = 1;
    uint32_t seed = 4;
    GeneratorKind generator = GeneratorKind::Classic;
    Boundary boundary = Boundary::Free;
    bool thresholds = false;
    bool summary = false;
    int32_t jobs = 1;
    bool quiet = false;
    std::string labels; // file for the per-sphere table of the last pass; empty: none
    std::string sizes;  // file for the cluster-size histogram; empty: none

    bool merge = false;
    std::vector<std::string> mergeFiles;

    // Picture of the last pass; empty: none. The rest only matters with one.
    std::string picture;
    int32_t boxWidth = 600;
    int32_t boxHeight = 600;
    uint32_t views = VIEW_INITIAL | VIEW_SHOW1;
    double drawRadius = 1.0;
    bool redSpanning = false;
    bool circlePen = true;
    bool effect3D = false;
    bool biggestOnly = false;
    bool stopAtHalf = false;
};

enum class ParseStatus { Run, Help, Error };

struct ParseOutcome {
    ParseStatus status = ParseStatus::Run;
    BatchOptions options;
    std::string error; // with Error: one line naming the problem, no prefix
};

// The arguments after the program name. Options may be given as
// "--name value" or "--name=value"; a repeated option takes its last value.
// Every argument after --merge is a file. Whatever depends on several
// options together (ranges that depend on N or the generator, options that
// exclude each other) is checked here too, after the last argument.
ParseOutcome parseBatchOptions(const std::vector<std::string>& args);

std::string batchUsage();

// "initialshow", "show1" ... "show7" to its view bit; 0 for anything else.
uint32_t viewByName(const std::string& name);

// The radii of the rows of a pass: the values given, in the unit given,
// for N spheres.
std::vector<double> radiiOf(const BatchOptions& options);

} // namespace glomeran
