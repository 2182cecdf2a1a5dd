#include "platform/image_surface.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace glomeran {

namespace {

constexpr DrawObject STOCK_GRAY_BRUSH = 1;
constexpr DrawObject STOCK_WHITE_BRUSH = 2;
constexpr DrawObject STOCK_BLACK_PEN = 3;
constexpr DrawObject FIRST_OWN_HANDLE = 4;

constexpr uint32_t OPAQUE = 0xff000000u;

uint32_t pixelOf(Colour c)
{
    return OPAQUE | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | uint32_t(c.blue);
}

bool isDirectFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

Rect intersect(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

int64_t absolute(int64_t v)
{
    return v < 0 ? -v : v;
}

// Clamps a 64-bit coordinate into the 32-bit range of a Rect.
int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Ceiling of a value well inside the 64-bit range, without a library call.
int64_t ceilToInt(double v)
{
    const auto t = static_cast<int64_t>(v);
    return static_cast<double>(t) < v ? t + 1 : t;
}

// A rectangle of columns left..right-1 and rows top..bottom-1 whose corners
// are cut by an ellipse of cornerW x cornerH; an ellipse is the case where
// the corner ellipse is the whole shape, a rectangle the case of size 0.
// The shape is symmetric: a row depends only on its distance from the
// nearer of the top and bottom rows, and each span ends at the column that
// mirrors its first one.
struct Shape {
    int64_t left, top, right, bottom;
    bool rounded;
    double halfW, halfH, inverseHalfH;
    int64_t middle;

    Shape(int64_t l, int64_t t, int64_t r, int64_t b, int64_t cornerW, int64_t cornerH)
        : left(l), top(t), right(r), bottom(b), rounded(cornerW > 0 && cornerH > 0),
          halfW(static_cast<double>(cornerW) / 2.0), halfH(static_cast<double>(cornerH) / 2.0),
          inverseHalfH(cornerH > 0 ? 2.0 / static_cast<double>(cornerH) : 0.0), middle(l + (r - l - 1) / 2)
    {
    }

    bool empty() const { return right <= left || bottom <= top; }

    // First column of the rows fromEdge rows away from the top or bottom.
    int64_t firstColumn(int64_t fromEdge) const
    {
        if (!rounded)
            return left;
        const double rowCentre = static_cast<double>(fromEdge) + 0.5;
        // The row(s) at the corner ellipse's middle reach the sides, also
        // when the ellipse is much flatter than its pixels.
        if (rowCentre >= halfH - 0.5)
            return left;
        const double dy = (halfH - rowCentre) * inverseHalfH;
        const double halfSpan = halfW * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int64_t x = left + ceilToInt(halfW - halfSpan - 0.5);
        // Keep the middle column(s), so that a thin shape still reaches its
        // top and bottom rows.
        return std::min(x, middle);
    }
    int64_t lastColumn(int64_t first) const { return left + right - 1 - first; }
};

constexpr int64_t NO_FILL = INT64_MAX;
constexpr int64_t MAX_TABLE_ROWS = 4096;

constexpr int64_t MAX_TABLE_COLUMNS = INT32_MAX / 2;

} // namespace

size_t ImageSurface::spanTableHint(int64_t width, int64_t height, int64_t cornerW, int64_t cornerH, int64_t pen)
{
    const uint64_t h = static_cast<uint64_t>(width * 3 + height * 5 + cornerW * 7 + cornerH * 11 + pen * 13);
    return static_cast<size_t>(h % SPAN_TABLE_HINTS);
}

const ImageSurface::SpanTable* ImageSurface::findSpanTable(int64_t width, int64_t height, int64_t cornerW,
                                                           int64_t cornerH, int64_t pen)
{
    auto fits = [&](const SpanTable& t) {
        return t.width == width && t.height == height && t.cornerW == cornerW && t.cornerH == cornerH && t.pen == pen;
    };
    // The discs of a view come in a few sizes that alternate: each size
    // remembers where its table was made.
    size_t& hint = spanTableHints_[spanTableHint(width, height, cornerW, cornerH, pen)];
    if (fits(spanTables_[hint]))
        return &spanTables_[hint];
    for (size_t i = 0; i < spanTables_.size(); ++i)
        if (fits(spanTables_[i])) {
            hint = i;
            return &spanTables_[i];
        }
    return nullptr;
}

ImageSurface::ImageSurface(QImage& image) : image_(image)
{
    objects_.resize(FIRST_OWN_HANDLE);
    objects_[STOCK_GRAY_BRUSH] = Object{true, false, false, 0, pixelOf({128, 128, 128})};
    objects_[STOCK_WHITE_BRUSH] = Object{true, false, false, 0, pixelOf({255, 255, 255})};
    objects_[STOCK_BLACK_PEN] = Object{true, true, false, 1, pixelOf({0, 0, 0})};
    resetState();
}

void ImageSurface::resetState()
{
    SelectObject(STOCK_BLACK_PEN);
    SelectObject(STOCK_WHITE_BRUSH);
    rop_ = RopMode::CopyPen;
    posX_ = 0;
    posY_ = 0;
    clipped_ = false;
}

DrawObject ImageSurface::addObject(const Object& object)
{
    if (!freeHandles_.empty()) {
        const DrawObject h = freeHandles_.back();
        freeHandles_.pop_back();
        objects_[h] = object;
        return h;
    }
    objects_.push_back(object);
    return static_cast<DrawObject>(objects_.size() - 1);
}

DrawObject ImageSurface::CreateSolidBrush(Colour colour)
{
    return addObject(Object{true, false, false, 0, pixelOf(colour)});
}

DrawObject ImageSurface::CreatePen(PenStyle style, int32_t width, Colour colour)
{
    return addObject(Object{true, true, style == PenStyle::Null, width, pixelOf(colour)});
}

DrawObject ImageSurface::GetStockObject(StockObject which)
{
    switch (which) {
    case StockObject::GrayBrush:
        return STOCK_GRAY_BRUSH;
    case StockObject::WhiteBrush:
        return STOCK_WHITE_BRUSH;
    case StockObject::BlackPen:
        return STOCK_BLACK_PEN;
    }
    return 0;
}

void ImageSurface::DeleteObject(DrawObject object)
{
    // Stock objects and unknown handles are left alone.
    if (object < FIRST_OWN_HANDLE || object >= static_cast<DrawObject>(objects_.size()) || !objects_[object].alive)
        return;
    objects_[object].alive = false;
    freeHandles_.push_back(object);
}

void ImageSurface::SelectObject(DrawObject object)
{
    if (object <= 0 || object >= static_cast<DrawObject>(objects_.size()) || !objects_[object].alive)
        return;
    const Object& o = objects_[object];
    if (o.isPen) {
        penNull_ = o.nullPen;
        penWidth_ = std::max(1, o.width);
        penPixel_ = o.pixel;
    } else {
        brushPixel_ = o.pixel;
    }
}

void ImageSurface::SetROP2(RopMode mode)
{
    rop_ = mode;
}

void ImageSurface::setClip(const Rect& clip)
{
    clipped_ = true;
    clip_ = clip;
}

void ImageSurface::clearClip()
{
    clipped_ = false;
}

Rect ImageSurface::drawableArea()
{
    // A null image has no size; one call for both, as every shape asks.
    const QSize size = image_.size();
    if (size.isEmpty())
        return Rect{};
    if (!isDirectFormat(image_.format()))
        image_.convertTo(QImage::Format_RGB32);
    Rect area{0, 0, size.width(), size.height()};
    if (clipped_)
        area = intersect(area, clip_);
    return area;
}

void ImageSurface::damage(const Rect& r) const
{
    if (onDamage && !isRectEmpty(r))
        onDamage(r);
}

void ImageSurface::writeSpan(uint32_t* row, int64_t from, int64_t to, uint32_t pixel, const Rect& area)
{
    // from..to inclusive, clipped to the area's columns.
    from = std::max<int64_t>(from, area.left);
    to = std::min<int64_t>(to, int64_t(area.right) - 1);
    if (from > to)
        return;
    uint32_t* p = row + from;
    uint32_t* const end = row + to + 1;
    if (rop_ == RopMode::CopyPen) {
        std::fill(p, end, pixel);
    } else {
        for (; p != end; ++p)
            *p = ~(pixel ^ *p) | OPAQUE;
    }
}

namespace {

// The shape of width x height at the origin and its fill inside an outline
// of pen pixels: the first column of each, fromEdge rows away from the top
// or bottom; no fill (NO_FILL) where the outline covers the row.
struct Outline {
    Shape outer, inner;
    int64_t pen;
    bool hasInner;

    Outline(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t cornerW, int64_t cornerH,
            int64_t penWidth)
        : outer(left, top, right, bottom, cornerW, cornerH),
          inner(left + penWidth, top + penWidth, right - penWidth, bottom - penWidth,
                std::max<int64_t>(0, cornerW - 2 * penWidth), std::max<int64_t>(0, cornerH - 2 * penWidth)),
          pen(penWidth), hasInner(penWidth > 0 && !inner.empty())
    {
    }

    void columnsAt(int64_t e, int64_t& first, int64_t& innerFirst) const
    {
        first = outer.firstColumn(e);
        innerFirst = NO_FILL;
        if (hasInner && e >= pen) {
            // The outline is at least pen pixels wide on either side.
            innerFirst = std::max(inner.firstColumn(e - pen), first + pen);
            if (innerFirst > inner.lastColumn(innerFirst))
                innerFirst = NO_FILL;
        }
    }
};

} // namespace

const ImageSurface::SpanTable& ImageSurface::spanTable(int64_t width, int64_t height, int64_t cornerW, int64_t cornerH,
                                                       int64_t pen)
{
    if (const SpanTable* known = findSpanTable(width, height, cornerW, cornerH, pen))
        return *known;
    SpanTable& t = spanTables_[nextSpanTable_];
    spanTableHints_[spanTableHint(width, height, cornerW, cornerH, pen)] = nextSpanTable_;
    nextSpanTable_ = (nextSpanTable_ + 1) % spanTables_.size();
    t.width = width, t.height = height, t.cornerW = cornerW, t.cornerH = cornerH, t.pen = pen;
    // Each row from its first column, mirrored about the middle column, and
    // the bottom half mirroring the top.
    const Outline outline(0, 0, width, height, cornerW, cornerH, pen);
    const int64_t mirror = width - 1;
    t.rows.resize(static_cast<size_t>(height));
    for (int64_t e = 0; e < (height + 1) / 2; ++e) {
        int64_t from = 0, innerFirst = 0;
        outline.columnsAt(e, from, innerFirst);
        const int64_t to = mirror - from;
        SpanTable::Row row;
        row.from = static_cast<int32_t>(from);
        const int64_t fillFrom = pen == 0 ? from : innerFirst == NO_FILL ? to + 1 : innerFirst;
        const int64_t fillTo = pen == 0 ? to : innerFirst == NO_FILL ? to : mirror - fillFrom;
        const int64_t a = std::max(from, fillFrom), b = std::min(to, fillTo);
        if (a > b) {
            row.leftPen = static_cast<int32_t>(std::max<int64_t>(0, to - from + 1));
        } else {
            row.leftPen = static_cast<int32_t>(a - from);
            row.fill = static_cast<int32_t>(b - a + 1);
            row.rightPen = static_cast<int32_t>(to - b);
        }
        t.rows[static_cast<size_t>(e)] = row;
        t.rows[static_cast<size_t>(height - 1 - e)] = row;
    }
    return t;
}

void ImageSurface::fillShape(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t cornerW, int64_t cornerH)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right == left || bottom == top)
        return;
    cornerW = std::min(absolute(cornerW), right - left);
    cornerH = std::min(absolute(cornerH), bottom - top);
    const Rect area = drawableArea();
    const Rect touched = intersect(area, Rect{clamp32(left), clamp32(top), clamp32(right), clamp32(bottom)});
    if (isRectEmpty(touched))
        return;

    const int64_t pen = penNull_ ? 0 : penWidth_;
    // Discs of a view come in very few sizes: their columns are kept,
    // relative to the left edge, for the next shape of the same size.
    const int64_t width = right - left, height = bottom - top;
    if (height <= MAX_TABLE_ROWS && width <= MAX_TABLE_COLUMNS && rop_ == RopMode::CopyPen) {
        fillFromTable(spanTable(width, height, cornerW, cornerH, pen), left, top, right, touched);
        damage(touched);
        return;
    }

    const Outline outline(left, top, right, bottom, cornerW, cornerH, pen);
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    auto drawRow = [&](int64_t y, int64_t first, int64_t last, int64_t innerFirst, int64_t innerLast) {
        if (y < touched.top || y >= touched.bottom)
            return;
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * stride);
        if (pen == 0) {
            writeSpan(row, first, last, brushPixel_, area);
        } else if (innerFirst > innerLast) {
            writeSpan(row, first, last, penPixel_, area);
        } else {
            writeSpan(row, first, innerFirst - 1, penPixel_, area);
            writeSpan(row, innerFirst, innerLast, brushPixel_, area);
            writeSpan(row, innerLast + 1, last, penPixel_, area);
        }
    };
    // Rows fromEdge away from the top and from the bottom share one span.
    auto drawRows = [&](int64_t fromEdgeLo, int64_t fromEdgeHi) {
        for (int64_t e = fromEdgeLo; e <= fromEdgeHi; ++e) {
            int64_t first = 0, innerFirst = 0;
            outline.columnsAt(e, first, innerFirst);
            const int64_t last = outline.outer.lastColumn(first);
            const int64_t innerLast = innerFirst == NO_FILL ? NO_FILL - 1 : outline.inner.lastColumn(innerFirst);
            const int64_t upper = top + e, lower = bottom - 1 - e;
            drawRow(upper, first, last, innerFirst, innerLast);
            if (lower != upper)
                drawRow(lower, first, last, innerFirst, innerLast);
        }
    };
    // Only the distances whose rows can be visible are walked.
    const int64_t half = (bottom - top - 1) / 2;
    const int64_t upperLo = std::max<int64_t>(0, touched.top - top);
    const int64_t upperHi = std::min<int64_t>(half, int64_t(touched.bottom) - 1 - top);
    const int64_t lowerLo = std::max<int64_t>(0, bottom - touched.bottom);
    const int64_t lowerHi = std::min<int64_t>(half, bottom - 1 - touched.top);
    const bool hasUpper = upperLo <= upperHi, hasLower = lowerLo <= lowerHi;
    if (hasUpper && hasLower && lowerLo <= upperHi + 1 && upperLo <= lowerHi + 1) {
        drawRows(std::min(upperLo, lowerLo), std::max(upperHi, lowerHi));
    } else {
        if (hasUpper)
            drawRows(upperLo, upperHi);
        if (hasLower)
            drawRows(lowerLo, lowerHi);
    }
    damage(touched);
}

void ImageSurface::fillFromTable(const SpanTable& t, int64_t left, int64_t top, int64_t right, const Rect& touched)
{
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    // One clip for the whole shape: most shapes lie wholly inside.
    const int64_t clipLeft = touched.left, clipRight = int64_t(touched.right) - 1;
    const bool whole = clipLeft <= left && clipRight >= right - 1;
    const uint32_t penPixel = penPixel_, brushPixel = brushPixel_;
    if (whole) {
        const SpanTable::Row* r = t.rows.data() + (touched.top - top);
        for (int64_t y = touched.top; y < touched.bottom; ++y, ++r) {
            uint32_t* p = reinterpret_cast<uint32_t*>(bits + y * stride) + left + r->from;
            // The fill over the whole row, then the outline of a pixel or two
            // at either end.
            const int32_t total = r->leftPen + r->fill + r->rightPen;
            if (r->fill == 0) {
                fillPixels(p, total, penPixel);
                continue;
            }
            fillPixels(p, total, brushPixel);
            for (int32_t x = 0; x < r->leftPen; ++x)
                p[x] = penPixel;
            for (int32_t x = total - r->rightPen; x < total; ++x)
                p[x] = penPixel;
        }
        return;
    }
    // Clipped: the outline, fill and outline of each row, each cut to the clip.
    const SpanTable::Row* r = t.rows.data() + (touched.top - top);
    for (int64_t y = touched.top; y < touched.bottom; ++y, ++r) {
        const int64_t from = left + r->from, fillFrom = from + r->leftPen, fillEnd = fillFrom + r->fill,
                      end = fillEnd + r->rightPen;
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * stride);
        writeSpan(row, from, fillFrom - 1, penPixel, touched);
        writeSpan(row, fillFrom, fillEnd - 1, brushPixel, touched);
        writeSpan(row, fillEnd, end - 1, penPixel, touched);
    }
}

void ImageSurface::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    fillShape(left, top, right, bottom, 0, 0);
}

void ImageSurface::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    fillShape(left, top, right, bottom, absolute(int64_t(right) - left), absolute(int64_t(bottom) - top));
}

void ImageSurface::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW, int32_t cornerH)
{
    fillShape(left, top, right, bottom, cornerW, cornerH);
}

void ImageSurface::MoveToEx(int32_t x, int32_t y)
{
    posX_ = x;
    posY_ = y;
}

void ImageSurface::LineTo(int32_t x, int32_t y)
{
    const int64_t x0 = posX_, y0 = posY_;
    posX_ = x;
    posY_ = y;
    if (penNull_)
        return;
    const int64_t dx = absolute(int64_t(x) - x0), dy = absolute(int64_t(y) - y0);
    const int64_t major = std::max(dx, dy);
    if (major == 0)
        return;
    const Rect area = drawableArea();
    if (isRectEmpty(area))
        return;
    const int64_t sx = x >= x0 ? 1 : -1, sy = y >= y0 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t minor = xMajor ? dy : dx;
    const int64_t pen = penWidth_;
    const int64_t before = (pen - 1) / 2;

    // Only the steps whose major coordinate can reach the area are walked;
    // the points follow the midpoint rule, the last point left out.
    const int64_t start = xMajor ? x0 : y0;
    const int64_t step = xMajor ? sx : sy;
    const int64_t lo = (xMajor ? area.left : area.top) - pen;
    const int64_t hi = (xMajor ? area.right : area.bottom) + pen;
    int64_t iFrom = step > 0 ? lo - start : start - hi;
    int64_t iTo = step > 0 ? hi - start : start - lo;
    iFrom = std::max<int64_t>(iFrom, 0);
    iTo = std::min<int64_t>(iTo, major - 1);

    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    auto plot = [&](int64_t px, int64_t py) {
        if (py < area.top || py >= area.bottom || px < area.left || px >= area.right)
            return;
        uint32_t* p = reinterpret_cast<uint32_t*>(bits + py * stride) + px;
        *p = rop_ == RopMode::CopyPen ? penPixel_ : (~(penPixel_ ^ *p) | OPAQUE);
    };
    for (int64_t i = iFrom; i <= iTo; ++i) {
        const __int128 num = static_cast<__int128>(2 * i) * minor + major;
        const int64_t off = static_cast<int64_t>(num / (2 * static_cast<__int128>(major)));
        const int64_t px = xMajor ? x0 + sx * i : x0 + sx * off;
        const int64_t py = xMajor ? y0 + sy * off : y0 + sy * i;
        // A wide pen: a run across the line, one pixel per column (or row),
        // so that no pixel is hit twice in the inverting mode.
        for (int64_t k = -before; k < pen - before; ++k) {
            if (xMajor)
                plot(px, py + k);
            else
                plot(px + k, py);
        }
    }
    const int64_t minX = std::min<int64_t>(x0, x), maxX = std::max<int64_t>(x0, x);
    const int64_t minY = std::min<int64_t>(y0, y), maxY = std::max<int64_t>(y0, y);
    damage(intersect(area,
                     Rect{clamp32(minX - pen), clamp32(minY - pen), clamp32(maxX + pen + 1), clamp32(maxY + pen + 1)}));
}

void ImageSurface::TextOut(int32_t x, int32_t y, const std::string& text)
{
    // Fonts need the application object; without one there is no text.
    if (!QGuiApplication::instance() || text.empty())
        return;
    const Rect area = drawableArea();
    if (isRectEmpty(area))
        return;
    const QString s = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    QPainter painter(&image_);
    painter.setClipRect(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    const QFontMetrics metrics(painter.font());
    const QRect box(x, y, metrics.horizontalAdvance(s), metrics.height());
    // The default context writes black on an opaque white background.
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(x, y + metrics.ascent()), s);
    painter.end();
    damage(intersect(area, Rect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()}));
}

} // namespace glomeran
