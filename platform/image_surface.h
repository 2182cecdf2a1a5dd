#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "viewer/surface.h"

namespace glomeran {

// n pixels from p on. Four pixels a store, the last four overlapping the
// ones before: the rows of a disc are a few pixels long, and a loop of
// single stores spends more on itself than on them.
inline void fillPixels(uint32_t* p, int32_t n, uint32_t pixel)
{
    if (n < 4) {
        for (; n > 0; --n)
            *p++ = pixel;
        return;
    }
    const uint32_t four[4] = {pixel, pixel, pixel, pixel};
    uint32_t* const last = p + n - 4;
    for (; p < last; p += 4)
        std::memcpy(p, four, sizeof four);
    std::memcpy(last, four, sizeof four);
}

// A DrawSurface that paints into a QImage: the window's backing image or a
// picture of the batch program. The shapes are rasterised straight into the
// image's scanlines; only TextOut goes through QPainter.
//
// A fresh surface behaves like a fresh device context: the stock black pen,
// the stock white brush, the copy mode, the current position (0, 0) and no
// clip beyond the image. Objects made by CreatePen / CreateSolidBrush belong
// to this surface; selecting copies their properties, so deleting a selected
// object leaves the surface drawing as before.
//
// Works without a display and without a QGuiApplication; only TextOut needs
// one (fonts), and without it TextOut draws nothing.
class ImageSurface final : public DrawSurface {
public:
    // The image must outlive the surface. It may be replaced or resized
    // between calls; a format other than 32-bit RGB is converted in place.
    explicit ImageSurface(QImage& image);

    DrawObject CreateSolidBrush(Colour colour) override;
    DrawObject CreatePen(PenStyle style, int32_t width, Colour colour) override;
    DrawObject GetStockObject(StockObject which) override;
    void DeleteObject(DrawObject object) override;
    void SelectObject(DrawObject object) override;
    void SetROP2(RopMode mode) override;

    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW, int32_t cornerH) override;
    void MoveToEx(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void TextOut(int32_t x, int32_t y, const std::string& text) override;

    // Drawing stays inside clip (and always inside the image).
    void setClip(const Rect& clip);
    void clearClip();
    // Back to the state of a fresh surface; objects made so far stay alive.
    void resetState();

    // Called after every drawing call that changed pixels, with the changed
    // area (already clipped), so that the window can show a run as it draws.
    std::function<void(const Rect&)> onDamage;

private:
    struct Object {
        bool alive = false;
        bool isPen = false;
        bool nullPen = false;
        int32_t width = 0;
        uint32_t pixel = 0;
    };

    DrawObject addObject(const Object& object);
    // The area drawing may touch: the image intersected with the clip.
    Rect drawableArea();
    void fillShape(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t cornerW, int64_t cornerH);
    void writeSpan(uint32_t* row, int64_t from, int64_t to, uint32_t pixel, const Rect& area);
    void damage(const Rect& r) const;

    // The rows of one shape size and pen.
    struct SpanTable {
        int64_t width = -1, height = -1, cornerW = 0, cornerH = 0, pen = 0;
        // Each row of the shape from its first column: outline, fill,
        // outline, as counts of pixels.
        struct Row {
            int32_t from = 0, leftPen = 0, fill = 0, rightPen = 0;
        };
        std::vector<Row> rows;
    };
    const SpanTable* findSpanTable(int64_t width, int64_t height, int64_t cornerW, int64_t cornerH, int64_t pen);
    // Found or made, in place of the one made longest ago.
    const SpanTable& spanTable(int64_t width, int64_t height, int64_t cornerW, int64_t cornerH, int64_t pen);
    // A shape from its table in the copy mode, inside touched.
    void fillFromTable(const SpanTable& t, int64_t left, int64_t top, int64_t right, const Rect& touched);

    QImage& image_;
    std::array<SpanTable, 8> spanTables_;
    size_t nextSpanTable_ = 0;
    // By a hash of the size: the table last made or found for it.
    static constexpr size_t SPAN_TABLE_HINTS = 16;
    std::array<size_t, SPAN_TABLE_HINTS> spanTableHints_{};
    static size_t spanTableHint(int64_t width, int64_t height, int64_t cornerW, int64_t cornerH, int64_t pen);
    std::vector<Object> objects_;
    std::vector<DrawObject> freeHandles_;
    bool penNull_ = false;
    int32_t penWidth_ = 1;
    uint32_t penPixel_ = 0;
    uint32_t brushPixel_ = 0;
    RopMode rop_ = RopMode::CopyPen;
    int32_t posX_ = 0;
    int32_t posY_ = 0;
    bool clipped_ = false;
    Rect clip_;
};

} // namespace glomeran
