#include "reliability/checking_surface.h"

#include <string>

namespace glomeran {

namespace {

std::string args(std::initializer_list<int64_t> values)
{
    std::string out;
    for (int64_t v : values) {
        if (!out.empty())
            out += ", ";
        out += std::to_string(v);
    }
    return out;
}

} // namespace

CheckingSurface::CheckingSurface(DrawSurface* inner) : inner_(inner)
{
}

CheckingSurface::Kind CheckingSurface::kindOf(DrawObject handle) const
{
    if (handle <= 0 || static_cast<size_t>(handle) >= kinds_.size())
        return Kind::Unknown;
    return kinds_[static_cast<size_t>(handle)];
}

void CheckingSurface::noteFault(const std::string& text)
{
    if (fault_.empty())
        fault_ = text;
}

DrawObject CheckingSurface::remember(DrawObject handle)
{
    if (handle <= 0) {
        noteFault("a creation gave the null object");
        return handle;
    }
    if (static_cast<size_t>(handle) >= kinds_.size())
        kinds_.resize(static_cast<size_t>(handle) + 1, Kind::Unknown);
    if (kinds_[static_cast<size_t>(handle)] == Kind::Alive || kinds_[static_cast<size_t>(handle)] == Kind::Stock)
        noteFault("handle " + std::to_string(handle) + " given out twice");
    kinds_[static_cast<size_t>(handle)] = Kind::Alive;
    ++created_;
    ++alive_;
    return handle;
}

DrawObject CheckingSurface::CreateSolidBrush(Colour colour)
{
    return remember(inner_ ? inner_->CreateSolidBrush(colour) : nextOwnHandle_++);
}

DrawObject CheckingSurface::CreatePen(PenStyle style, int32_t width, Colour colour)
{
    if (width < 0)
        noteFault("CreatePen with width " + std::to_string(width));
    return remember(inner_ ? inner_->CreatePen(style, width, colour) : nextOwnHandle_++);
}

DrawObject CheckingSurface::GetStockObject(StockObject which)
{
    const DrawObject handle = inner_ ? inner_->GetStockObject(which) : static_cast<DrawObject>(which) + 1;
    if (handle > 0) {
        if (static_cast<size_t>(handle) >= kinds_.size())
            kinds_.resize(static_cast<size_t>(handle) + 1, Kind::Unknown);
        kinds_[static_cast<size_t>(handle)] = Kind::Stock;
    }
    return handle;
}

void CheckingSurface::DeleteObject(DrawObject object)
{
    if (kindOf(object) != Kind::Alive) {
        noteFault("DeleteObject(" + std::to_string(object) + ") of no live object");
    } else {
        kinds_[static_cast<size_t>(object)] = Kind::Deleted;
        --alive_;
    }
    if (inner_)
        inner_->DeleteObject(object);
}

void CheckingSurface::SelectObject(DrawObject object)
{
    const Kind kind = kindOf(object);
    if (kind != Kind::Alive && kind != Kind::Stock)
        noteFault("SelectObject(" + std::to_string(object) + ") of no live object");
    if (inner_)
        inner_->SelectObject(object);
}

void CheckingSurface::SetROP2(RopMode mode)
{
    if (inner_)
        inner_->SetROP2(mode);
}

void CheckingSurface::allowOnly(const Rect& area, int32_t ellipseMargin)
{
    limited_ = true;
    area_ = area;
    ellipseMargin_ = ellipseMargin;
}

void CheckingSurface::checkArea(const char* name, int64_t left, int64_t top, int64_t right, int64_t bottom,
                                int64_t margin)
{
    ++drawingCalls_;
    if (!limited_ || right <= left || bottom <= top)
        return;
    if (left < area_.left - margin || top < area_.top - margin || right > area_.right + margin ||
        bottom > area_.bottom + margin)
        noteFault(std::string(name) + "(" + args({left, top, right, bottom}) + ") outside " +
                  args({area_.left, area_.top, area_.right, area_.bottom}) + " grown by " + std::to_string(margin));
}

void CheckingSurface::checkPoint(const char* name, int32_t x, int32_t y)
{
    ++drawingCalls_;
    if (!limited_)
        return;
    if (x < area_.left || x > area_.right || y < area_.top || y > area_.bottom)
        noteFault(std::string(name) + "(" + args({x, y}) + ") outside " +
                  args({area_.left, area_.top, area_.right, area_.bottom}));
}

void CheckingSurface::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    checkArea("Rectangle", left, top, right, bottom, 0);
    if (inner_)
        inner_->Rectangle(left, top, right, bottom);
}

void CheckingSurface::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    checkArea("Ellipse", left, top, right, bottom, ellipseMargin_);
    if (inner_)
        inner_->Ellipse(left, top, right, bottom);
}

void CheckingSurface::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW,
                                int32_t cornerH)
{
    checkArea("RoundRect", left, top, right, bottom, 0);
    if (inner_)
        inner_->RoundRect(left, top, right, bottom, cornerW, cornerH);
}

void CheckingSurface::MoveToEx(int32_t x, int32_t y)
{
    checkPoint("MoveToEx", x, y);
    if (inner_)
        inner_->MoveToEx(x, y);
}

void CheckingSurface::LineTo(int32_t x, int32_t y)
{
    checkPoint("LineTo", x, y);
    if (inner_)
        inner_->LineTo(x, y);
}

void CheckingSurface::TextOut(int32_t x, int32_t y, const std::string& text)
{
    // Neither a band nor a run writes text.
    noteFault("TextOut(" + args({x, y}) + ", " + text + ")");
    if (inner_)
        inner_->TextOut(x, y, text);
}

} // namespace glomeran
