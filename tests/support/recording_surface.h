#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/surface.h"

namespace glomeran {

// A DrawSurface for tests: it records every call as text, keeps the objects
// it made, and knows which pen and brush were selected at every call.
//
// Texts look like "Ellipse(286, 190, 313, 209)", "SetROP2(NotXorPen)",
// "SelectObject(brush 0 0 255)", "SelectObject(pen solid 1 0 0 0)",
// "SelectObject(pen null)", "SelectObject(stock GrayBrush)".
class RecordingSurface final : public DrawSurface {
public:
    struct Object {
        bool isPen = false;
        PenStyle style = PenStyle::Solid;
        int32_t width = 0;
        Colour colour;
        bool stock = false;
        bool alive = true;
        std::string description; // "brush 0 0 255", "pen solid 0 0 0 0", ...
    };

    struct Call {
        std::string name;          // "Ellipse"
        std::vector<int32_t> args; // the integer arguments in order
        std::string text;          // "Ellipse(286, 190, 313, 209)"
        DrawObject brush = 0;      // selected when the call was made
        DrawObject pen = 0;
        RopMode rop = RopMode::CopyPen;
    };

    RecordingSurface();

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

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> texts() const;
    // The calls of one name, in order.
    std::vector<Call> named(const std::string& name) const;
    // Index of the first call whose text is exactly text, from position from; -1 if none.
    int64_t find(const std::string& text, size_t from = 0) const;
    size_t count(const std::string& name) const;

    const Object& object(DrawObject handle) const;
    Colour brushColour(const Call& call) const { return object(call.brush).colour; }
    const Object& penOf(const Call& call) const { return object(call.pen); }
    // Objects made by Create* and not yet deleted.
    int32_t aliveCount() const;
    int32_t createdCount() const { return created_; }
    // Deleting an unknown, stock or already deleted object.
    int32_t badDeletes() const { return badDeletes_; }

    // Puts a marker of the test's own between the calls, e.g. "pause".
    void note(const std::string& text) { record("note", {}, text); }
    void clear() { calls_.clear(); }

private:
    void record(const std::string& name, std::vector<int32_t> args, const std::string& text);
    DrawObject add(Object object);

    std::vector<Object> objects_;
    std::vector<Call> calls_;
    DrawObject brush_ = 0;
    DrawObject pen_ = 0;
    RopMode rop_ = RopMode::CopyPen;
    int32_t created_ = 0;
    int32_t badDeletes_ = 0;
};

std::string describeColour(Colour c);

} // namespace glomeran
