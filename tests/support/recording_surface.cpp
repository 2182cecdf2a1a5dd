#include "support/recording_surface.h"

#include <utility>

namespace glomeran {

namespace {

constexpr DrawObject STOCK_GRAY_BRUSH = 1;
constexpr DrawObject STOCK_WHITE_BRUSH = 2;
constexpr DrawObject STOCK_BLACK_PEN = 3;

std::string joined(const std::vector<int32_t>& args)
{
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            out += ", ";
        out += std::to_string(args[i]);
    }
    return out;
}

} // namespace

std::string describeColour(Colour c)
{
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}

RecordingSurface::RecordingSurface()
{
    objects_.resize(4);
    objects_[0] = Object{false, PenStyle::Solid, 0, {}, true, false, "null"};
    objects_[STOCK_GRAY_BRUSH] = Object{false, PenStyle::Solid, 0, {128, 128, 128}, true, true, "stock GrayBrush"};
    objects_[STOCK_WHITE_BRUSH] = Object{false, PenStyle::Solid, 0, {255, 255, 255}, true, true, "stock WhiteBrush"};
    objects_[STOCK_BLACK_PEN] = Object{true, PenStyle::Solid, 1, {0, 0, 0}, true, true, "stock BlackPen"};
    brush_ = STOCK_WHITE_BRUSH;
    pen_ = STOCK_BLACK_PEN;
}

DrawObject RecordingSurface::add(Object object)
{
    ++created_;
    objects_.push_back(std::move(object));
    return static_cast<DrawObject>(objects_.size() - 1);
}

void RecordingSurface::record(const std::string& name, std::vector<int32_t> args, const std::string& text)
{
    calls_.push_back(Call{name, std::move(args), text, brush_, pen_, rop_});
}

DrawObject RecordingSurface::CreateSolidBrush(Colour colour)
{
    const DrawObject h = add(Object{false, PenStyle::Solid, 0, colour, false, true, "brush " + describeColour(colour)});
    record("CreateSolidBrush", {}, "CreateSolidBrush(" + describeColour(colour) + ")");
    return h;
}

DrawObject RecordingSurface::CreatePen(PenStyle style, int32_t width, Colour colour)
{
    const std::string d = style == PenStyle::Null ? std::string("pen null")
                                                  : "pen solid " + std::to_string(width) + " " + describeColour(colour);
    const DrawObject h = add(Object{true, style, width, colour, false, true, d});
    record("CreatePen", {width},
           std::string("CreatePen(") + (style == PenStyle::Null ? "Null" : "Solid") + ", " + std::to_string(width) +
               ", " + describeColour(colour) + ")");
    return h;
}

DrawObject RecordingSurface::GetStockObject(StockObject which)
{
    DrawObject h = 0;
    const char* name = "";
    switch (which) {
    case StockObject::GrayBrush:
        h = STOCK_GRAY_BRUSH;
        name = "GrayBrush";
        break;
    case StockObject::WhiteBrush:
        h = STOCK_WHITE_BRUSH;
        name = "WhiteBrush";
        break;
    case StockObject::BlackPen:
        h = STOCK_BLACK_PEN;
        name = "BlackPen";
        break;
    }
    record("GetStockObject", {}, std::string("GetStockObject(") + name + ")");
    return h;
}

void RecordingSurface::DeleteObject(DrawObject object)
{
    const bool known = object > 0 && object < static_cast<DrawObject>(objects_.size());
    record("DeleteObject", {object}, "DeleteObject(" + (known ? objects_[object].description : std::string("?")) + ")");
    if (!known || objects_[object].stock || !objects_[object].alive) {
        ++badDeletes_;
        return;
    }
    objects_[object].alive = false;
}

void RecordingSurface::SelectObject(DrawObject object)
{
    const bool known = object > 0 && object < static_cast<DrawObject>(objects_.size()) && objects_[object].alive;
    if (known) {
        if (objects_[object].isPen)
            pen_ = object;
        else
            brush_ = object;
    }
    record("SelectObject", {object},
           "SelectObject(" + (known ? objects_[object].description : std::string("null")) + ")");
}

void RecordingSurface::SetROP2(RopMode mode)
{
    rop_ = mode;
    record("SetROP2", {}, mode == RopMode::NotXorPen ? "SetROP2(NotXorPen)" : "SetROP2(CopyPen)");
}

void RecordingSurface::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<int32_t> a{left, top, right, bottom};
    record("Rectangle", a, "Rectangle(" + joined(a) + ")");
}

void RecordingSurface::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<int32_t> a{left, top, right, bottom};
    record("Ellipse", a, "Ellipse(" + joined(a) + ")");
}

void RecordingSurface::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW,
                                 int32_t cornerH)
{
    std::vector<int32_t> a{left, top, right, bottom, cornerW, cornerH};
    record("RoundRect", a, "RoundRect(" + joined(a) + ")");
}

void RecordingSurface::MoveToEx(int32_t x, int32_t y)
{
    std::vector<int32_t> a{x, y};
    record("MoveToEx", a, "MoveToEx(" + joined(a) + ")");
}

void RecordingSurface::LineTo(int32_t x, int32_t y)
{
    std::vector<int32_t> a{x, y};
    record("LineTo", a, "LineTo(" + joined(a) + ")");
}

void RecordingSurface::TextOut(int32_t x, int32_t y, const std::string& text)
{
    std::vector<int32_t> a{x, y};
    record("TextOut", a, "TextOut(" + joined(a) + ", " + text + ")");
}

std::vector<std::string> RecordingSurface::texts() const
{
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const Call& c : calls_)
        out.push_back(c.text);
    return out;
}

std::vector<RecordingSurface::Call> RecordingSurface::named(const std::string& name) const
{
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.name == name)
            out.push_back(c);
    return out;
}

int64_t RecordingSurface::find(const std::string& text, size_t from) const
{
    for (size_t i = from; i < calls_.size(); ++i)
        if (calls_[i].text == text)
            return static_cast<int64_t>(i);
    return -1;
}

size_t RecordingSurface::count(const std::string& name) const
{
    size_t n = 0;
    for (const Call& c : calls_)
        n += c.name == name;
    return n;
}

const RecordingSurface::Object& RecordingSurface::object(DrawObject handle) const
{
    if (handle < 0 || handle >= static_cast<DrawObject>(objects_.size()))
        return objects_[0];
    return objects_[handle];
}

int32_t RecordingSurface::aliveCount() const
{
    int32_t n = 0;
    for (const Object& o : objects_)
        n += !o.stock && o.alive;
    return n;
}

} // namespace glomeran
