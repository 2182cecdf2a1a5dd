#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/surface.h"

namespace glomeran {

// A DrawSurface that keeps nothing of the calls but checks them: which pens
// and brushes are alive, that only live objects are selected and deleted,
// and that every shape lies inside an allowed area. It forwards every call
// to an inner surface when it has one (an image surface for pixel checks),
// so that it can stand between the viewer and any surface; without one it
// hands out its own handles. Cheap enough for runs over 160000 spheres.
class CheckingSurface final : public DrawSurface {
public:
    explicit CheckingSurface(DrawSurface* inner = nullptr);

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

    // From now on rectangles, rounded rectangles and line ends must lie in
    // area (edges included) and ellipses in area grown by ellipseMargin on
    // every side. Shapes without area draw nothing and are not checked.
    void allowOnly(const Rect& area, int32_t ellipseMargin);

    int32_t created() const { return created_; }
    int32_t alive() const { return alive_; }
    int64_t drawingCalls() const { return drawingCalls_; }
    // Empty while every call was sound; else the first fault seen.
    const std::string& fault() const { return fault_; }

private:
    enum class Kind : uint8_t { Unknown, Stock, Alive, Deleted };

    DrawObject remember(DrawObject handle);
    Kind kindOf(DrawObject handle) const;
    void noteFault(const std::string& text);
    void checkArea(const char* name, int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t margin);
    void checkPoint(const char* name, int32_t x, int32_t y);

    DrawSurface* inner_;
    std::vector<Kind> kinds_; // by handle
    DrawObject nextOwnHandle_ = 8;
    int32_t created_ = 0;
    int32_t alive_ = 0;
    int64_t drawingCalls_ = 0;
    bool limited_ = false;
    Rect area_;
    int32_t ellipseMargin_ = 0;
    std::string fault_;
};

} // namespace glomeran
