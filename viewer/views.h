#pragma once

// The pieces of a counting run: the screen scale, the run's drawing objects
// and the views. The paint (viewer.h) drives them; tests call them directly.

#include <cstdint>

#include "clusters/cluster_table.h"
#include "model/index_list.h"
#include "model/sphere.h"
#include "viewer/surface.h"
#include "viewer/viewer.h"

namespace glomeran {

inline constexpr int32_t SHOW_PAUSE_MS = 5000;
inline constexpr double DEPTH_FACTOR = 0.5;
inline constexpr int32_t GRADES = 256;
inline constexpr int32_t RUN_OBJECT_COUNT = 5 * GRADES + 7;

// How the unit cube maps onto the box.
struct ScreenScale {
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    double screenRadiusX = 0.0;
    double aspect = 0.0;
    double screenRadiusY = 0.0;
    double drawnDiameterX = 0.0;
    double drawnDiameterY = 0.0;
    int32_t penWidth = 0;
    // False for a box without positive width and height: the scale is then
    // all zeros and the views draw nothing.
    bool visible = false;
};

ScreenScale makeScreenScale(const Rect& box, int32_t N, double fillingFactor, double drawRadiusFactor);

struct DrawingObjects {
    DrawObject greyBrushes[GRADES];
    DrawObject greyPens[GRADES];
    DrawObject blueBrushes[GRADES];
    DrawObject greenBrushes[GRADES];
    DrawObject yellowBrushes[GRADES];
    DrawObject outlinePen;
    DrawObject nullPen;
    DrawObject whiteBrush;
    DrawObject lightGreyBrush;
    DrawObject lightBlueBrush;
    DrawObject redBrush;
    DrawObject redPen;
};

void createDrawingObjects(DrawSurface& dc, int32_t penWidth, DrawingObjects& objects);
void deleteDrawingObjects(DrawSurface& dc, const DrawingObjects& objects);

// Truncation toward zero to a whole pixel; values beyond the 32-bit range
// are clamped and a non-finite value gives 0, so no conversion can fault.
int32_t toPixel(double v);

// Colour indices 0..255 of a size s against the biggest size.
int32_t linearIndex(int32_t s, int32_t biggest);
int32_t squareRootIndex(int32_t s, int32_t biggest);
int32_t fourthRootIndex(int32_t s, int32_t biggest);

// Everything a view reads during one run.
struct ViewRun {
    DrawSurface& dc;
    const Settings& settings;
    Rect box;
    ScreenScale scale;
    DrawingObjects objects;
    const IndexList& allSpheres;
    int32_t N = 0;
    int32_t biggest = 0;
    const Sphere* spheres = nullptr;
    const Cluster* table = nullptr;
    ViewCache* cache = nullptr; // none: each view works alone
};

void drawDisc(DrawSurface& dc, double cx, double cy, double rx, double ry);
void fillBox(const ViewRun& run, DrawObject brush);

void drawInitialShow(const ViewRun& run);
void drawShow1(const ViewRun& run);
void drawShow2(const ViewRun& run);
void drawShow3(const ViewRun& run);
void drawShow4(const ViewRun& run);
void drawShow7(const ViewRun& run);
void drawShow5(const ViewRun& run);
void drawShow6(const ViewRun& run);

// One draw loop: the enabled views in their fixed order.
void drawLoop(const ViewRun& run);

} // namespace glomeran
