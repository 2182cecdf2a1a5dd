/*
 * Maps sphere centres from the unit cube onto a pixel box and paints them as discs, coloured by
 * the size of their cluster relative to the biggest one. The scale comes first, since its pen
 * width is needed to create the brushes and pens; a ViewRun then carries both to the views, and
 * the objects are deleted after the last view. The flat views share one sphere routine and differ
 * in order, colours and vertical axis, while the two depth views share a sorted order that can be
 * kept between them. The selected pen and brush are state of the surface that passes from one step
 * to the next.
 */
#include "viewer/views.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/ordering.h"
#include "model/params.h"
#include "model/pause.h"
#include "model/report.h"

namespace glomeran {

ScreenScale makeScreenScale(const Rect& box, int32_t N, double fillingFactor, double drawRadiusFactor)
{
    ScreenScale s;
    // Subtracting in 64 bits avoids signed overflow when the edges lie far apart on both sides of
    // zero.
    s.boxWidth = static_cast<int32_t>(static_cast<int64_t>(box.right) - box.left);
    s.boxHeight = static_cast<int32_t>(static_cast<int64_t>(box.bottom) - box.top);
    // H / W has no value for W = 0, and a line-shaped box shows nothing
    // anyway: the scale stays all zeros.
    if (s.boxWidth <= 0 || s.boxHeight <= 0)
        return s;
    s.visible = true;
    const double W = s.boxWidth;
    const double H = s.boxHeight;
    // The radius is found against the width alone. The vertical radius follows from it through the
    // aspect, so a disc covers the same fraction of both sides: in an 800 by 400 box a radius of
    // 10 across becomes 5 down.
    s.screenRadiusX = radiusForFillingFactor(fillingFactor, N, static_cast<float>(W), 3);
    s.aspect = H / W;
    s.screenRadiusY = s.aspect * s.screenRadiusX;
    s.drawnDiameterX = 2.0 * drawRadiusFactor * s.screenRadiusX;
    s.drawnDiameterY = 2.0 * drawRadiusFactor * s.screenRadiusY;
    // Two percent of the horizontal diameter, truncated: a diameter of 120 gives 2, and anything
    // below 50 gives 0.
    s.penWidth = toPixel(0.02 * s.drawnDiameterX);
    return s;
}

int32_t toPixel(double v)
{
    // This test has to come first, because a NaN would fail both range checks and reach the cast.
    // Infinities also end here as 0, not at a limit.
    if (!std::isfinite(v))
        return 0;
    // Casting a double outside the 32-bit range is undefined, so both ends are caught before the
    // cast. Both limits are exact as doubles.
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

namespace {

int32_t shapedIndex(double shaped)
{
    // The quotient lies in (0, 1] for sizes of the present count; the clamp
    // only keeps a stale size from reading beyond a table.
    const int32_t i = toPixel(shaped * 255.0);
    return std::clamp(i, 0, GRADES - 1);
}

double quotient(int32_t s, int32_t biggest)
{
    // The cast to double comes before the division; integers would give 0 for every size below the
    // biggest. Without a biggest size the quotient is 0, which leads to index 0.
    return biggest > 0 ? static_cast<double>(s) / static_cast<double>(biggest) : 0.0;
}

} // namespace

int32_t linearIndex(int32_t s, int32_t biggest)
{
    return shapedIndex(quotient(s, biggest));
}

// The root lifts small clusters up the colour scale: with a biggest size of 100, size 25 gives 127
// here against 63 from linearIndex. A negative size makes the root NaN, which toPixel turns into
// index 0.
int32_t squareRootIndex(int32_t s, int32_t biggest)
{
    return shapedIndex(std::sqrt(quotient(s, biggest)));
}

// Two roots in a row lift small sizes further still: 25 of 100 gives 180, and even 1 of 100 gives
// 80.
int32_t fourthRootIndex(int32_t s, int32_t biggest)
{
    return shapedIndex(std::sqrt(std::sqrt(quotient(s, biggest))));
}

// Overwrites the handles in o without releasing them, so a filled set must go through
// deleteDrawingObjects before it is filled again.
void createDrawingObjects(DrawSurface& dc, int32_t penWidth, DrawingObjects& o)
{
    for (int32_t i = 0; i < GRADES; ++i) {
        // The grey scale runs opposite to the others: index 0 is white and 255 black, so the
        // biggest cluster is darkest. The blue, green and yellow scales start at black and reach
        // full colour at 255.
        const auto grey = static_cast<uint8_t>(255 - i);
        const auto level = static_cast<uint8_t>(i);
        o.greyBrushes[i] = dc.CreateSolidBrush(Colour{grey, grey, grey});
        o.greyPens[i] = dc.CreatePen(PenStyle::Solid, penWidth, Colour{grey, grey, grey});
        o.blueBrushes[i] = dc.CreateSolidBrush(Colour{0, 0, level});
        o.greenBrushes[i] = dc.CreateSolidBrush(Colour{0, level, 0});
        o.yellowBrushes[i] = dc.CreateSolidBrush(Colour{level, level, 0});
    }
    o.outlinePen = dc.CreatePen(PenStyle::Solid, penWidth, Colour{0, 0, 0});
    o.nullPen = dc.CreatePen(PenStyle::Null, penWidth, Colour{0, 0, 0});
    o.whiteBrush = dc.CreateSolidBrush(Colour{255, 255, 255});
    o.lightGreyBrush = dc.CreateSolidBrush(Colour{200, 200, 200});
    o.lightBlueBrush = dc.CreateSolidBrush(Colour{230, 230, 255});
    o.redBrush = dc.CreateSolidBrush(Colour{255, 0, 0});
    o.redPen = dc.CreatePen(PenStyle::Solid, penWidth, Colour{255, 0, 0});
}

// The handles in o keep their old values afterwards, so the set must not be used or deleted again.
void deleteDrawingObjects(DrawSurface& dc, const DrawingObjects& o)
{
    for (int32_t i = 0; i < GRADES; ++i) {
        dc.DeleteObject(o.greyBrushes[i]);
        dc.DeleteObject(o.greyPens[i]);
        dc.DeleteObject(o.blueBrushes[i]);
        dc.DeleteObject(o.greenBrushes[i]);
        dc.DeleteObject(o.yellowBrushes[i]);
    }
    // Single objects are listed by hand; one added to the struct needs an entry here as well as in
    // createDrawingObjects.
    for (DrawObject single :
         {o.outlinePen, o.nullPen, o.whiteBrush, o.lightGreyBrush, o.lightBlueBrush, o.redBrush, o.redPen})
        dc.DeleteObject(single);
}

void drawDisc(DrawSurface& dc, double cx, double cy, double rx, double ry)
{
    // Each edge is truncated by itself, so equal radii can differ by a pixel on screen: with rx
    // 2.3, a centre at 10.5 spans 8 to 12, but one at 10.8 spans 8 to 13.
    dc.Ellipse(toPixel(cx - rx), toPixel(cy - ry), toPixel(cx + rx), toPixel(cy + ry));
}

void fillBox(const ViewRun& run, DrawObject brush)
{
    // Only the brush is set, and it stays selected; the pen is whatever the previous step left.
    // Callers therefore select their own objects before drawing discs.
    run.dc.SelectObject(brush);
    run.dc.Rectangle(run.box.left, run.box.top, run.box.right, run.box.bottom);
}

namespace {

// Visits the listed spheres in order. They lie anywhere in the array, so
// the records a few steps ahead are fetched early to hide memory latency.
template <typename Visit>
void forEachSphere(const Sphere* spheres, const IndexList& list, Visit&& visit)
{
    constexpr int AHEAD = 8;
    auto ahead = list.begin();
    // Primes the first eight records. The main loop then fetches one more per visit, so each entry
    // is requested once; a list of three is covered entirely here.
    for (int i = 0; i < AHEAD && ahead != list.end(); ++i, ++ahead)
        __builtin_prefetch(&spheres[*ahead]);
    for (int32_t s : list) {
        if (ahead != list.end()) {
            __builtin_prefetch(&spheres[*ahead]);
            ++ahead;
        }
        visit(s);
    }
}

bool pausesBetweenShows(const ViewRun& run)
{
    return run.settings.pauseBetweenShows != 0;
}

void pauseBeforeView(const ViewRun& run)
{
    // The wait comes before the new view clears the box, so the previous picture stays up
    // meanwhile. drawShow1 does not wait.
    if (pausesBetweenShows(run))
        pauseFor(SHOW_PAUSE_MS);
}

DrawObject viewOutlinePen(const ViewRun& run)
{
    return run.settings.circlePen ? run.objects.outlinePen : run.objects.nullPen;
}

// The flat disc of a sphere showing components u and v.
void flatDisc(const ViewRun& run, double u, double v)
{
    // A fraction of the box is added to its corner: u of 0.25 in a box 800 wide with left at 100
    // gives 300. Larger v lies further down.
    const double cx = run.box.left + u * run.scale.boxWidth;
    const double cy = run.box.top + v * run.scale.boxHeight;
    drawDisc(run.dc, cx, cy, run.scale.drawnDiameterX / 2.0, run.scale.drawnDiameterY / 2.0);
}

bool dropped(const ViewRun& run, int32_t size)
{
    // Compares sizes, not clusters, so all clusters that tie for the biggest size are kept.
    return run.settings.biggestOnly && size != run.biggest;
}

// The component of a centre that show4 puts on its vertical axis. It asks
// for index 3; a centre with fewer components gives its last one, so in
// three dimensions show4 is a second xz picture, in its own colours.
float show4Vertical(const Vec& c)
{
    constexpr int32_t wanted = 3;
    if (c.dim <= 0)
        return 0.0f;
    // The smallest of the three limits wins: three components give index 2, and the capacity bound
    // keeps a larger dim inside the array.
    return c.comp[std::min({wanted, c.dim - 1, VEC_CAPACITY - 1})];
}

enum class Shaping { Linear, SquareRoot, FourthRoot };

int32_t indexFor(Shaping shaping, int32_t s, int32_t biggest)
{
    switch (shaping) {
    case Shaping::Linear:
        return linearIndex(s, biggest);
    case Shaping::SquareRoot:
        return squareRootIndex(s, biggest);
    case Shaping::FourthRoot:
        return fourthRootIndex(s, biggest);
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

enum class Axis { Y, Z, Show4 };

double verticalOf(const Vec& c, Axis axis)
{
    switch (axis) {
    case Axis::Y:
        return c.comp[1];
    case Axis::Z:
        return c.comp[2];
    case Axis::Show4:
        return show4Vertical(c);
    }
    return 0.0;
}

struct FlatView {
    // Later discs cover earlier ones, so this decides which clusters end up on top.
    bool clustersDescending;
    // Points at GRADES brushes inside the run's objects, which must outlive the view.
    const DrawObject* brushes;
    Shaping shaping;
    Axis vertical;
    // Whether the biggestOnly setting applies; when false, spheres of every size are drawn
    // regardless.
    bool biggestRule;
};

// The colour index of each size up to the biggest, found once per view:
// the sizes repeat far more often than they differ.
struct Shade {
    Shaping shaping;
    // Empty until first use; -1 marks a size not yet computed, which no real index can equal.
    std::vector<int32_t> bySize;

    // One Shade must see the same biggest throughout, since the first call fixes the table's
    // length.
    int32_t of(int32_t s, int32_t biggest)
    {
        // Stale sizes of an earlier count may lie beyond the table.
        if (s < 0 || s > biggest || biggest > MAX_SPHERES)
            return indexFor(shaping, s, biggest);
        if (bySize.empty())
            bySize.assign(static_cast<size_t>(biggest) + 1, -1);
        int32_t& index = bySize[s];
        if (index < 0)
            index = indexFor(shaping, s, biggest);
        return index;
    }
};

void drawSphere(const ViewRun& run, const FlatView& view, Shade& shade, int32_t s)
{
    const Sphere& sphere = run.spheres[s];
    // The brush is selected before the size rule is checked, so a skipped sphere still changes the
    // selected brush.
    run.dc.SelectObject(view.brushes[shade.of(sphere.clsize, run.biggest)]);
    if (view.biggestRule && dropped(run, sphere.clsize))
        return;
    flatDisc(run, sphere.c.comp[0], verticalOf(sphere.c, view.vertical));
}

// The pattern of show2, show3 and show4: clusters in the given order.
void drawClusterOrderedView(const ViewRun& run, const FlatView& view)
{
    pauseBeforeView(run);
    fillBox(run, run.objects.lightGreyBrush);
    run.dc.SelectObject(viewOutlinePen(run));
    Shade shade{view.shaping, {}};
    for (int32_t n = 0; n < run.N; ++n) {
        // Clusters are numbered from 1, so the table needs N + 1 entries and entry 0 is not
        // visited. With N = 3 the order is 3, 2, 1 or 1, 2, 3.
        const int32_t k = view.clustersDescending ? run.N - n : n + 1;
        forEachSphere(run.spheres, run.table[k].members, [&](int32_t s) { drawSphere(run, view, shade, s); });
    }
}

} // namespace

// Needs neither cluster table nor sizes, and does not fill the box first, so discs land on
// whatever is already there.
void drawInitialShow(const ViewRun& run)
{
    run.dc.SelectObject(run.objects.outlinePen);
    run.dc.SelectObject(run.objects.whiteBrush);
    for (int32_t s : run.allSpheres)
        flatDisc(run, run.spheres[s].c.comp[0], run.spheres[s].c.comp[1]);
}

void drawShow1(const ViewRun& run)
{
    const DrawingObjects& o = run.objects;
    const bool circlePen = run.settings.circlePen;
    fillBox(run, o.lightBlueBrush);
    for (int32_t k = 1; k <= run.N; ++k) {
        const Cluster& cluster = run.table[k];
        const int32_t size = static_cast<int32_t>(cluster.members.size());
        // Spanning clusters take red ahead of any grey, but the size rule below still applies to
        // them.
        if (run.settings.redSpanning && cluster.spans()) {
            run.dc.SelectObject(o.redBrush);
            run.dc.SelectObject(circlePen ? o.outlinePen : o.redPen);
        } else {
            const int32_t i = linearIndex(size, run.biggest);
            run.dc.SelectObject(o.greyBrushes[i]);
            // A pen of the disc's own shade makes the edge blend in when no outline is wanted.
            run.dc.SelectObject(circlePen ? o.outlinePen : o.greyPens[i]);
        }
        if (dropped(run, size))
            continue;
        forEachSphere(run.spheres, cluster.members,
                      [&](int32_t s) { flatDisc(run, run.spheres[s].c.comp[0], run.spheres[s].c.comp[1]); });
    }
}

void drawShow2(const ViewRun& run)
{
    drawClusterOrderedView(run, FlatView{true, run.objects.blueBrushes, Shaping::SquareRoot, Axis::Y, true});
}

void drawShow3(const ViewRun& run)
{
    drawClusterOrderedView(run, FlatView{false, run.objects.yellowBrushes, Shaping::FourthRoot, Axis::Z, true});
}

void drawShow4(const ViewRun& run)
{
    // The last argument exempts this view from the biggestOnly setting.
    drawClusterOrderedView(run, FlatView{true, run.objects.greenBrushes, Shaping::Linear, Axis::Show4, false});
}

// Draws in the order of the sphere list, not cluster by cluster, so clusters overlap in a mixed
// way. The view's cluster order flag is not read here.
void drawShow7(const ViewRun& run)
{
    const FlatView view{false, run.objects.greenBrushes, Shaping::Linear, Axis::Y, true};
    pauseBeforeView(run);
    fillBox(run, run.objects.lightGreyBrush);
    run.dc.SelectObject(viewOutlinePen(run));
    Shade shade{view.shaping, {}};
    for (int32_t s : run.allSpheres)
        drawSphere(run, view, shade, s);
}

namespace {

// show5 walks the ascending order backwards, as the ordering's descending
// sense puts each entry in front of the one before.
const std::vector<int32_t>& depthOrder(const ViewRun& run, ViewCache& kept)
{
    const IndexList& list = run.allSpheres;
    // The kept order is reused only if the same spheres come in the same sequence with unchanged
    // z, a linear check in place of a sort. An empty list counts as changed.
    bool same = list.size() == kept.spheres.size() && !list.empty();
    if (same) {
        size_t i = 0;
        for (int32_t s : list) {
            if (s != kept.spheres[i] || run.spheres[s].c.comp[2] != kept.z[i]) {
                same = false;
                break;
            }
            ++i;
        }
    }
    if (same)
        return kept.ascending;
    IndexList ordered;
    {
        std::vector<int32_t> scratch(static_cast<size_t>(run.N) + 1);
        // Component 2 is z. A failed sort ends the program, so no partial order reaches the cache.
        if (!sortByComponent(run.spheres, scratch.data(), list, ordered, 2))
            fatalExit();
    }
    // The keys are stored in list order, not sorted, because the check above compares them entry
    // by entry with the list.
    kept.spheres.assign(list.begin(), list.end());
    kept.z.clear();
    for (int32_t s : list)
        kept.z.push_back(run.spheres[s].c.comp[2]);
    // The copy into a vector gives access by position, which the backward walk and the prefetch
    // need.
    kept.ascending.assign(ordered.begin(), ordered.end());
    return kept.ascending;
}

// show5 (descending z, x as it is) and show6 (ascending z, x mirrored).
void drawDepthView(const ViewRun& run, bool decreasing)
{
    pauseBeforeView(run);

    // Stands in when the run has no cache. It must live as long as the loop below, because the
    // order is returned as a reference into it.
    ViewCache own;
    const std::vector<int32_t>& ascending = depthOrder(run, run.cache ? *run.cache : own);

    const DrawingObjects& o = run.objects;
    const Rect& box = run.box;
    const double W = run.scale.boxWidth;
    const double H = run.scale.boxHeight;
    fillBox(run, o.lightGreyBrush);

    // With d at 0 the scale below becomes 1 and the offset 0, so the same formulas give a flat
    // picture.
    double d = 0.0;
    if (run.settings.effect3D) {
        d = DEPTH_FACTOR;
        run.dc.SelectObject(o.outlinePen);
        // The back wall is inset by d / 2 on every side: with d = 0.5, a box from 0 to 800 has its
        // back from 200 to 600. The four lines then join matching corners.
        const int32_t backLeft = toPixel(box.left + d * W / 2.0);
        const int32_t backTop = toPixel(box.top + d * H / 2.0);
        const int32_t backRight = toPixel(box.left + (1.0 - d / 2.0) * W);
        const int32_t backBottom = toPixel(box.top + (1.0 - d / 2.0) * H);
        run.dc.Rectangle(backLeft, backTop, backRight, backBottom);
        const int32_t right = run.box.left + run.scale.boxWidth;
        const int32_t bottom = run.box.top + run.scale.boxHeight;
        run.dc.MoveToEx(box.left, box.top);
        run.dc.LineTo(backLeft, backTop);
        run.dc.MoveToEx(box.left, bottom);
        run.dc.LineTo(backLeft, backBottom);
        run.dc.MoveToEx(right, box.top);
        run.dc.LineTo(backRight, backTop);
        run.dc.MoveToEx(right, bottom);
        run.dc.LineTo(backRight, backBottom);
    }

    run.dc.SelectObject(viewOutlinePen(run));
    const size_t n = ascending.size();
    // Compared as a fraction, so an odd count rounds down: of 5 spheres 2 are drawn, and a single
    // sphere is not drawn at all.
    const double half = static_cast<double>(n) * 0.5;
    // Without a pause per sphere nothing waits, and the clock is left alone.
    const int32_t pause = run.settings.pauseEachSphere;
    Shade shade{Shaping::Linear, {}};
    int32_t t0 = pause > 0 ? clockMs() : 0;
    for (size_t count = 1; count <= n; ++count) {
        if (run.settings.stopAtHalf && static_cast<double>(count) > half)
            break;
        const int32_t s = decreasing ? ascending[n - count] : ascending[count - 1];
        // The spheres lie anywhere in the array: the one some steps ahead is
        // fetched early.
        constexpr size_t AHEAD = 16;
        // The guard also keeps the unsigned subtraction from wrapping below zero near the end of
        // the order.
        if (count + AHEAD <= n)
            __builtin_prefetch(&run.spheres[decreasing ? ascending[n - count - AHEAD] : ascending[count - 1 + AHEAD]]);
        const Sphere& sphere = run.spheres[s];
        run.dc.SelectObject(o.blueBrushes[shade.of(sphere.clsize, run.biggest)]);
        const double x = sphere.c.comp[0];
        const double u = decreasing ? x : 1.0 - x;
        const double v = sphere.c.comp[1];
        const double z = sphere.c.comp[2];
        // Depth shrinks positions towards the box centre: z = 1 gives scale 1 and offset 0, while
        // z = 0 with d = 0.5 gives 0.5 and 0.25, so u runs from 0.25 to 0.75 and meets the back
        // wall.
        const double scale = 1.0 - d + z * d;
        const double offset = (1.0 - z) * d / 2.0;
        const int32_t px = toPixel((u * scale + offset) * W) + box.left;
        const int32_t py = toPixel((v * scale + offset) * H) + box.top;
        const double rx = scale * run.scale.drawnDiameterX / 2.0;
        const double ry = scale * run.scale.drawnDiameterY / 2.0;
        // A dropped sphere is not painted but still takes its pause below, so the pace does not
        // depend on the size rule.
        if (!dropped(run, sphere.clsize))
            drawDisc(run.dc, px, py, rx, ry);
        if (pause > 0) {
            pauseUntil(t0, pause);
            // The start time is taken afresh after each wait, so a delay at one sphere is not
            // carried over to the next.
            t0 = clockMs();
        }
    }
}

} // namespace

void drawShow5(const ViewRun& run)
{
    drawDepthView(run, true);
}

void drawShow6(const ViewRun& run)
{
    drawDepthView(run, false);
}

void drawLoop(const ViewRun& run)
{
    // Each view fills the whole box first, so the last enabled one is what remains visible.
    const Settings& s = run.settings;
    if (s.showClusterwise)
        drawShow1(run);
    if (s.showXY)
        drawShow2(run);
    if (s.showXZ)
        drawShow3(run);
    if (s.showXZZ)
        drawShow4(run);
    if (s.showRandomly)
        drawShow7(run);
    // Both depth views ask for the same ascending order; with a cache in the run, the second
    // reuses what the first sorted.
    if (s.showZDecreasing)
        drawShow5(run);
    if (s.showZIncreasing)
        drawShow6(run);
}

} // namespace glomeran
