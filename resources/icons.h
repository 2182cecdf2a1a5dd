#pragma once

#include <cstdint>
#include <vector>

namespace glomeran {

// The icons are a few overlapping discs, described here and rendered by the
// window layer: centre and radius as fractions of the image's edge, drawn
// in the listed order with a dark outline.
struct IconDisc {
    double cx;
    double cy;
    double r;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct IconImage {
    int32_t size; // edge in pixels
    std::vector<IconDisc> discs;
};

// Icon 107 (32 x 32 and 16 x 16) and icon 108 (16 x 16); empty otherwise.
const std::vector<IconImage>& loadIcon(uint16_t id);

} // namespace glomeran
