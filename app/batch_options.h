#pragma once

// The command line of glomeran-batch: what a counting run without a window
// is asked to do, and the picture of its last pass.

#include <cstdint>
#include <string>
#include <vector>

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

struct BatchOptions {
    int32_t spheres = 2500;
    double radiusFactor = 1.0;
    int32_t throws = 1;
    bool labels = false;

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
ParseOutcome parseBatchOptions(const std::vector<std::string>& args);

std::string batchUsage();

// "initialshow", "show1" ... "show7" to its view bit; 0 for anything else.
uint32_t viewByName(const std::string& name);
