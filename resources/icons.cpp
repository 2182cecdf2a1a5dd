#include "resources/icons.h"

#include "resources/ids.h"

namespace glomeran {

namespace {

// A spanning cluster of blue spheres with one red stray, as the views draw them.
const std::vector<IconDisc> largeDiscs = {
    {0.22, 0.70, 0.19, 60, 90, 230},
    {0.42, 0.52, 0.20, 30, 60, 200},
    {0.62, 0.34, 0.19, 0, 0, 170},
    {0.78, 0.74, 0.17, 220, 30, 30},
};

// Fewer, bigger discs stay readable at 16 pixels.
const std::vector<IconDisc> smallDiscs = {
    {0.30, 0.64, 0.27, 40, 70, 220},
    {0.66, 0.36, 0.27, 0, 0, 170},
};

} // namespace

const std::vector<IconImage>& loadIcon(uint16_t id)
{
    static const std::vector<IconImage> large = {{32, largeDiscs}, {16, smallDiscs}};
    static const std::vector<IconImage> small = {{16, smallDiscs}};
    static const std::vector<IconImage> none;
    switch (id) {
    case IDI_LARGE_ICON:
        return large;
    case IDI_SMALL_ICON:
        return small;
    default:
        return none;
    }
}

} // namespace glomeran
