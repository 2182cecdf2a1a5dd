#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/image_surface.h"
#include "support/child.h"

using namespace glomeran;

namespace {

constexpr QRgb BACKGROUND = 0x204060;
constexpr Colour PEN_COLOUR{10, 20, 30};
constexpr Colour BRUSH_COLOUR{200, 100, 50};
constexpr QRgb PEN_RGB = 0x0a141e;
constexpr QRgb BRUSH_RGB = 0xc86432;

QImage blankImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(BACKGROUND));
    return image;
}

QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffffu;
}

// A picture with a different colour in every pixel, so that any change shows.
QImage noiseImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            image.setPixel(x, y, 0xff000000u | (s >> 8));
        }
    return image;
}

void selectPenAndBrush(ImageSurface& dc, PenStyle style, int32_t width)
{
    dc.SelectObject(dc.CreatePen(style, width, PEN_COLOUR));
    dc.SelectObject(dc.CreateSolidBrush(BRUSH_COLOUR));
}

struct RectCase {
    PenStyle style;
    int32_t width;
    int32_t outline; // pixels of outline expected inside the shape
};

class RectanglePixels : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectanglePixels, CoversLeftToRightMinusOneWithTheOutlineInside)
{
    const RectCase c = GetParam();
    QImage image = blankImage(30, 24);
    ImageSurface dc(image);
    selectPenAndBrush(dc, c.style, c.width);
    dc.Rectangle(4, 3, 20, 15);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x) {
            QRgb expected = BACKGROUND;
            if (x >= 4 && x < 20 && y >= 3 && y < 15) {
                const bool border = x < 4 + c.outline || x >= 20 - c.outline || y < 3 + c.outline ||
                                    y >= 15 - c.outline;
                expected = border ? PEN_RGB : BRUSH_RGB;
            }
            ASSERT_EQ(at(image, x, y), expected) << "pixel " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Pens, RectanglePixels,
                         ::testing::Values(RectCase{PenStyle::Solid, 0, 1}, RectCase{PenStyle::Solid, 1, 1},
                                           RectCase{PenStyle::Solid, 3, 3}, RectCase{PenStyle::Null, 1, 0}));

// Which pixels differ from the background.
std::vector<bool> coverage(const QImage& image)
{
    std::vector<bool> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(at(image, x, y) != BACKGROUND);
    return out;
}

TEST(ImageSurfaceEllipse, TouchesTheFourSidesOfItsBoxAndNoMore)
{
    QImage image = blankImage(240, 130);
    ImageSurface dc(image);
    selectPenAndBrush(dc, PenStyle::Solid, 1);
    dc.Ellipse(10, 10, 210, 110); // 200 x 100
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < 240; ++x) {
        top |= at(image, x, 10) == PEN_RGB;
        bottom |= at(image, x, 109) == PEN_RGB;
        EXPECT_EQ(at(image, x, 9), BACKGROUND);
        EXPECT_EQ(at(image, x, 110), BACKGROUND);
    }
    for (int y = 0; y < 130; ++y) {
        left |= at(image, 10, y) == PEN_RGB;
        right |= at(image, 209, y) == PEN_RGB;
        EXPECT_EQ(at(image, 9, y), BACKGROUND);
        EXPECT_EQ(at(image, 210, y), BACKGROUND);
    }
    EXPECT_TRUE(top && bottom && left && right);
    // Corners of the box stay free, the centre is filled, and each row is
    // one span, outlined at both ends and symmetric about the centre.
    EXPECT_EQ(at(image, 10, 10), BACKGROUND);
    EXPECT_EQ(at(image, 209, 109), BACKGROUND);
    EXPECT_EQ(at(image, 110, 60), BRUSH_RGB);
    for (int y = 10; y < 110; ++y) {
        int first = -1, last = -1;
        for (int x = 10; x < 210; ++x)
            if (at(image, x, y) != BACKGROUND) {
                if (first < 0)
                    first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << "row " << y;
        EXPECT_EQ(first - 10, 209 - last) << "row " << y;
        EXPECT_EQ(at(image, first, y), PEN_RGB);
        EXPECT_EQ(at(image, last, y), PEN_RGB);
        EXPECT_EQ(at(image, 209 - (first - 10), 109 - (y - 10)), PEN_RGB) << "row " << y;
    }
}

TEST(ImageSurfaceEllipse, WithoutOutlineTheFillCoversTheSameShape)
{
    QImage withPen = blankImage(60, 40);
    QImage withoutPen = blankImage(60, 40);
    ImageSurface a(withPen), b(withoutPen);
    selectPenAndBrush(a, PenStyle::Solid, 1);
    selectPenAndBrush(b, PenStyle::Null, 1);
    a.Ellipse(5, 4, 52, 31);
    b.Ellipse(5, 4, 52, 31);
    EXPECT_EQ(coverage(withPen), coverage(withoutPen));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_NE(at(withoutPen, x, y), PEN_RGB);
}

TEST(ImageSurfaceEllipse, ThinAndTinyEllipsesStillReachTheirSides)
{
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{2, 40}, Case{40, 2}, Case{3, 7}}) {
        QImage image = blankImage(50, 50);
        ImageSurface dc(image);
        selectPenAndBrush(dc, PenStyle::Null, 1);
        dc.Ellipse(2, 3, 2 + c.w, 3 + c.h);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                if (at(image, x, y) != BACKGROUND) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_EQ(minX, 2) << c.w << "x" << c.h;
        EXPECT_EQ(maxX, 1 + c.w) << c.w << "x" << c.h;
        EXPECT_EQ(minY, 3) << c.w << "x" << c.h;
        EXPECT_EQ(maxY, 2 + c.h) << c.w << "x" << c.h;
    }
}

TEST(ImageSurfaceEllipse, ShapesOfTheSameSizeDrawTheSameWhateverCameBefore)
{
    // Shapes of one size share their columns; pen, corners and size must
    // all tell them apart.
    struct Shape {
        int kind; // 0 ellipse, 1 round rect, 2 rectangle
        int x, y, w, h;
        PenStyle style;
        int32_t pen;
    };
    const Shape shapes[] = {
        {0, 3, 4, 21, 13, PenStyle::Solid, 1},   {0, 40, 4, 21, 13, PenStyle::Null, 1},
        {0, 3, 30, 21, 13, PenStyle::Solid, 3},  {1, 40, 30, 21, 13, PenStyle::Solid, 1},
        {2, 70, 4, 21, 13, PenStyle::Solid, 1},  {0, 70, 30, 21, 14, PenStyle::Solid, 1},
        {0, 100, 4, 13, 21, PenStyle::Solid, 1}, {0, 100, 30, 21, 13, PenStyle::Solid, 1},
    };
    QImage shared = blankImage(130, 60);
    ImageSurface sharedDc(shared);
    QImage separate = blankImage(130, 60);
    for (int round = 0; round < 2; ++round)
        for (const Shape& s : shapes) {
            ImageSurface fresh(separate);
            for (ImageSurface* dc : {&sharedDc, &fresh}) {
                selectPenAndBrush(*dc, s.style, s.pen);
                if (s.kind == 0)
                    dc->Ellipse(s.x, s.y, s.x + s.w, s.y + s.h);
                else if (s.kind == 1)
                    dc->RoundRect(s.x, s.y, s.x + s.w, s.y + s.h, 8, 6);
                else
                    dc->Rectangle(s.x, s.y, s.x + s.w, s.y + s.h);
            }
        }
    EXPECT_EQ(shared, separate);
}

TEST(ImageSurfaceRoundRect, CornersAreRoundedByTheCornerEllipse)
{
    QImage image = blankImage(120, 80);
    ImageSurface dc(image);
    selectPenAndBrush(dc, PenStyle::Solid, 1);
    dc.RoundRect(10, 10, 110, 70, 20, 20);
    EXPECT_EQ(at(image, 10, 10), BACKGROUND); // the cut corner
    EXPECT_EQ(at(image, 109, 69), BACKGROUND);
    EXPECT_EQ(at(image, 20, 10), PEN_RGB); // straight top edge past the corner
    EXPECT_EQ(at(image, 10, 40), PEN_RGB); // straight left edge
    EXPECT_EQ(at(image, 13, 13), PEN_RGB); // on the rounding
    EXPECT_EQ(at(image, 60, 40), BRUSH_RGB);
    // The rounding reaches the side 10 rows (half the corner) down.
    EXPECT_EQ(at(image, 10, 15), BACKGROUND);
    EXPECT_EQ(at(image, 11, 15), PEN_RGB);
    EXPECT_EQ(at(image, 10, 20), PEN_RGB);
}

TEST(ImageSurfaceClip, DrawsOnlyInsideTheClipAndReportsTheClippedArea)
{
    QImage image = blankImage(40, 40);
    ImageSurface dc(image);
    std::vector<Rect> damaged;
    dc.onDamage = [&](const Rect& r) { damaged.push_back(r); };
    dc.setClip(Rect{10, 12, 25, 30});
    selectPenAndBrush(dc, PenStyle::Solid, 1);
    dc.Rectangle(0, 0, 40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 25 && y >= 12 && y < 30;
            ASSERT_EQ(at(image, x, y), inside ? BRUSH_RGB : BACKGROUND) << x << "," << y;
        }
    dc.Ellipse(100, 100, 120, 120); // entirely outside: no change, no report
    dc.clearClip();
    dc.Rectangle(-5, -5, 3, 3);
    EXPECT_EQ(at(image, 1, 1), BRUSH_RGB);
    EXPECT_EQ(at(image, 2, 0), PEN_RGB);
    EXPECT_EQ(at(image, 0, 2), PEN_RGB);
    EXPECT_EQ(at(image, 3, 0), BACKGROUND);
    ASSERT_EQ(damaged.size(), 2u);
    EXPECT_EQ(damaged[0], (Rect{10, 12, 25, 30}));
    EXPECT_EQ(damaged[1], (Rect{0, 0, 3, 3}));
}

TEST(ImageSurfaceInverting, TheRubberBandTwiceRestoresThePicture)
{
    const QImage original = noiseImage(50, 40);
    QImage image = original;
    ImageSurface dc(image);
    dc.SetROP2(RopMode::NotXorPen);
    dc.Rectangle(5, 6, 30, 35); // the default black pen and white brush
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool shape = x >= 5 && x < 30 && y >= 6 && y < 35;
            const bool border = shape && (x == 5 || x == 29 || y == 6 || y == 34);
            const QRgb before = at(original, x, y);
            ASSERT_EQ(at(image, x, y), border ? (~before & 0xffffffu) : before) << x << "," << y;
        }
    dc.Rectangle(5, 6, 30, 35);
    EXPECT_EQ(image, original);
}

TEST(ImageSurfaceInverting, AnyPenBrushOrLineTwiceRestoresThePicture)
{
    const QImage original = noiseImage(50, 40);
    QImage image = original;
    ImageSurface dc(image);
    dc.SetROP2(RopMode::NotXorPen);
    selectPenAndBrush(dc, PenStyle::Solid, 3);
    for (int pass = 0; pass < 2; ++pass) {
        dc.Ellipse(3, 2, 44, 37);
        dc.RoundRect(8, 8, 40, 30, 12, 9);
        dc.MoveToEx(1, 1);
        dc.LineTo(47, 31);
        dc.LineTo(2, 38);
    }
    EXPECT_EQ(image, original);
}

TEST(ImageSurfaceLines, LeaveOutTheLastPointAndFollowTheCurrentPosition)
{
    QImage image = blankImage(20, 20);
    ImageSurface dc(image);
    dc.SelectObject(dc.CreatePen(PenStyle::Solid, 1, PEN_COLOUR));
    dc.MoveToEx(2, 3);
    dc.LineTo(7, 3); // 2..6 of row 3
    dc.LineTo(7, 8); // 3..7 of column 7, from where the last line ended
    dc.MoveToEx(10, 10);
    dc.LineTo(14, 14); // the diagonal 10..13
    std::vector<std::pair<int, int>> drawn;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (at(image, x, y) != BACKGROUND)
                drawn.emplace_back(x, y);
    const std::vector<std::pair<int, int>> expected = {{2, 3}, {3, 3}, {4, 3}, {5, 3},   {6, 3},   {7, 3},   {7, 4},
                                                       {7, 5}, {7, 6}, {7, 7}, {10, 10}, {11, 11}, {12, 12}, {13, 13}};
    EXPECT_EQ(drawn, expected);

    dc.SelectObject(dc.CreatePen(PenStyle::Null, 1, PEN_COLOUR));
    const QImage before = image;
    dc.MoveToEx(0, 19);
    dc.LineTo(19, 0);
    EXPECT_EQ(image, before);
}

TEST(ImageSurfaceLines, ASlopedLineHasOnePixelPerColumnAndJoinsItsEnds)
{
    QImage image = blankImage(40, 20);
    ImageSurface dc(image);
    dc.SelectObject(dc.CreatePen(PenStyle::Solid, 1, PEN_COLOUR));
    dc.MoveToEx(30, 2);
    dc.LineTo(0, 12);
    EXPECT_EQ(at(image, 30, 2), PEN_RGB);
    EXPECT_EQ(at(image, 0, 12), BACKGROUND);
    int previousY = 2;
    for (int x = 30; x >= 1; --x) {
        int count = 0, y = -1;
        for (int yy = 0; yy < 20; ++yy)
            if (at(image, x, yy) == PEN_RGB)
                ++count, y = yy;
        ASSERT_EQ(count, 1) << "column " << x;
        EXPECT_GE(y, previousY);
        EXPECT_LE(y - previousY, 1);
        previousY = y;
    }
    EXPECT_EQ(previousY, 12); // x = 1 lies next to the left-out end point
}

TEST(ImageSurfaceObjects, StockObjectsDeletionAndTheNullObject)
{
    QImage image = blankImage(10, 10);
    ImageSurface dc(image);
    dc.SelectObject(dc.GetStockObject(StockObject::GrayBrush));
    const DrawObject pen = dc.CreatePen(PenStyle::Solid, 1, PEN_COLOUR);
    dc.SelectObject(pen);
    dc.DeleteObject(pen);                                       // the surface keeps drawing with what was selected
    dc.SelectObject(0);                                         // a failed creation's null object changes nothing
    dc.SelectObject(pen);                                       // neither does a deleted one
    dc.DeleteObject(dc.GetStockObject(StockObject::GrayBrush)); // stock objects stay
    dc.Rectangle(0, 0, 5, 5);
    EXPECT_EQ(at(image, 0, 0), PEN_RGB);
    EXPECT_EQ(at(image, 2, 2), 0x808080u);
    dc.SelectObject(dc.GetStockObject(StockObject::WhiteBrush));
    dc.SelectObject(dc.GetStockObject(StockObject::BlackPen));
    dc.Rectangle(5, 5, 10, 10);
    EXPECT_EQ(at(image, 5, 5), 0x000000u);
    EXPECT_EQ(at(image, 7, 7), 0xffffffu);
}

TEST(ImageSurfaceObjects, HandlesOfDeletedObjectsAreReusedSoRunsDoNotGrowTheTable)
{
    QImage image = blankImage(4, 4);
    ImageSurface dc(image);
    std::vector<DrawObject> first;
    for (int i = 0; i < 1287; ++i)
        first.push_back(dc.CreateSolidBrush(Colour{uint8_t(i), 0, 0}));
    for (DrawObject h : first)
        dc.DeleteObject(h);
    std::vector<DrawObject> second;
    for (int i = 0; i < 1287; ++i)
        second.push_back(dc.CreateSolidBrush(Colour{0, uint8_t(i), 0}));
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    EXPECT_GT(first.front(), 0);
}

TEST(ImageSurfaceRobustness, ExtremeCoordinatesAndOtherImageFormats)
{
    QImage image(16, 12, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(BACKGROUND));
    ImageSurface dc(image);
    selectPenAndBrush(dc, PenStyle::Solid, 1);
    dc.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    dc.Ellipse(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    dc.RoundRect(-100, -100, 100, 100, INT32_MAX, INT32_MIN);
    dc.MoveToEx(INT32_MIN, INT32_MIN);
    dc.LineTo(INT32_MAX, INT32_MAX); // must not walk four billion steps
    dc.Rectangle(3, 3, 3, 9);        // empty: nothing
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(at(image, 8, 6), BRUSH_RGB);
    EXPECT_EQ(at(image, 5, 5), PEN_RGB); // on the huge diagonal

    QImage empty;
    ImageSurface none(empty);
    none.Rectangle(0, 0, 10, 10);
    none.LineTo(5, 5);
    EXPECT_TRUE(empty.isNull());
}

TEST(ImageSurfaceText, WithoutAnApplicationTextOutDrawsNothing)
{
    if (QGuiApplication::instance())
        GTEST_SKIP() << "an application object exists in this process";
    QImage image = blankImage(80, 30);
    const QImage before = image;
    ImageSurface dc(image);
    int reports = 0;
    dc.onDamage = [&](const Rect&) { ++reports; };
    dc.TextOut(2, 2, "N= 2500");
    EXPECT_EQ(image, before);
    EXPECT_EQ(reports, 0);
}

TEST(ImageSurfaceText, WithAnApplicationTextIsBlackOnWhiteAtItsTopLeftCorner)
{
    // In a child: the application object must be the process's only one.
    const ChildResult r = runInChild([] {
        int argc = 1;
        char name[] = "test";
        char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QImage image = blankImage(200, 60);
        ImageSurface dc(image);
        Rect damaged;
        dc.onDamage = [&](const Rect& r) { damaged = r; };
        dc.setClip(Rect{0, 0, 200, 40});
        dc.TextOut(20, 10, "radius of sphere R= 1.");
        int black = 0, white = 0, outside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) {
                const QRgb p = at(image, x, y);
                const bool inBox = x >= damaged.left && x < damaged.right && y >= damaged.top && y < damaged.bottom;
                if (!inBox)
                    outside += p != BACKGROUND;
                else if (p == 0xffffffu)
                    ++white;
                else if (qGray(p) < 64)
                    ++black;
            }
        std::printf("%d %d %d %d %d %d\n", damaged.left, damaged.top, damaged.bottom <= 40, black > 20, white > 100,
                    outside);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "20 10 1 1 1 0\n");
}

} // namespace

namespace {

// Shapes of the view sizes are filled from their kept rows with one clip
// per shape; the inverting mode goes row by row through the shape itself.
// Both must cover the same pixels, and a clipped shape must be the
// unclipped one cut to the clip, whatever part of it the clip leaves. A
// surface that has drawn many shapes before keeps rows of other sizes in
// the places it reuses: they must not show.
TEST(ImageSurfaceKeptRows, SamePixelsAsTheRowByRowWayAndClippedExactly)
{
    constexpr QRgb BLACK = 0xff000000u;
    auto drawShape = [](ImageSurface& dc, int kind, int l, int t, int r, int b) {
        if (kind == 0)
            dc.Ellipse(l, t, r, b);
        else if (kind == 1)
            dc.RoundRect(l, t, r, b, 9, 5);
        else
            dc.Rectangle(l, t, r, b);
    };
    uint32_t s = 99;
    auto next = [&s](int range) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 8) % static_cast<uint32_t>(range));
    };
    QImage reused(50, 50, QImage::Format_RGB32);
    ImageSurface reusedDc(reused);
    for (int round = 0; round < 400; ++round) {
        const int kind = next(3);
        const int w = 1 + next(30), h = 1 + next(30);
        const int l = next(60) - 15, t = next(60) - 15;
        const PenStyle style = next(4) == 0 ? PenStyle::Null : PenStyle::Solid;
        const int32_t pen = 1 + next(3);
        const Rect clip{next(50), next(50), 0, 0};
        const Rect box{clip.left, clip.top, clip.left + next(30), clip.top + next(30)};

        QImage whole(50, 50, QImage::Format_RGB32), cut(50, 50, QImage::Format_RGB32),
            inverted(50, 50, QImage::Format_RGB32);
        for (QImage* image : {&whole, &cut, &inverted})
            image->fill(BLACK);
        ImageSurface wholeDc(whole), cutDc(cut), invertedDc(inverted);
        cutDc.setClip(box);
        invertedDc.SetROP2(RopMode::NotXorPen);
        reused.fill(BLACK);
        for (ImageSurface* dc : {&wholeDc, &cutDc, &invertedDc, &reusedDc}) {
            selectPenAndBrush(*dc, style, pen);
            drawShape(*dc, kind, l, t, l + w, t + h);
        }
        ASSERT_EQ(reused, whole) << "round " << round;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                const QRgb drawn = whole.pixel(x, y);
                const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                ASSERT_EQ(cut.pixel(x, y), inside ? drawn : BLACK) << "round " << round << " at " << x << "," << y;
                const QRgb expected = drawn == BLACK ? BLACK : (BLACK | (~drawn & 0xffffffu));
                ASSERT_EQ(inverted.pixel(x, y), expected) << "round " << round << " at " << x << "," << y;
            }
    }
}

} // namespace
