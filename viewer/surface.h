#pragma once

#include <cstdint>
#include <string>

namespace glomeran {

// The drawing surface the viewer draws through: a device context with
// pens, brushes, the shapes it needs and an inverting mode. A recording
// surface (tests) and an image surface on QImage (window, batch pictures)
// implement it.
//
// Pixel rule: a shape given by left, top, right, bottom covers the pixel
// columns left..right-1 and the rows top..bottom-1; outlines lie inside.

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Empty when its width or its height is not positive.
inline bool isRectEmpty(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

enum class PenStyle { Solid, Null };

// CopyPen draws normally; NotXorPen combines pen and brush colours with the
// pixels as NOT(colour XOR pixel): a black pen inverts, a white brush leaves
// the pixels as they are.
enum class RopMode { CopyPen, NotXorPen };

enum class StockObject { GrayBrush, WhiteBrush, BlackPen };

// A handle of a pen or brush made by a surface; 0 is the null object that a
// failed creation gives, and selecting it changes nothing.
using DrawObject = int32_t;

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    virtual DrawObject CreateSolidBrush(Colour colour) = 0;
    // Width 0 or 1 draws one pixel wide; a Null pen draws nothing.
    virtual DrawObject CreatePen(PenStyle style, int32_t width, Colour colour) = 0;
    virtual DrawObject GetStockObject(StockObject which) = 0;
    virtual void DeleteObject(DrawObject object) = 0;
    // A brush fills and a pen outlines every later shape.
    virtual void SelectObject(DrawObject object) = 0;
    virtual void SetROP2(RopMode mode) = 0;

    virtual void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Corners rounded by an ellipse of cornerW x cornerH.
    virtual void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW,
                           int32_t cornerH) = 0;
    virtual void MoveToEx(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // One line of text with the default font, its top-left corner at (x, y).
    virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
};

} // namespace glomeran
