#include <algorithm>

#include "viewer/viewer.h"

namespace glomeran {

void onLeftButtonDown(Viewer& viewer, uint16_t x, uint16_t y, uint32_t /*keys*/)
{
    BoxSelection& sel = viewer.selection;
    sel.boxAnchorX = x;
    sel.boxAnchorY = y;
    // A released ellipse that no paint has served yet is armed again, so the
    // next drag shows its band.
    if (sel.ellipseRequested)
        viewer.settings.ellipseArmed = 1;
}

void onMouseMove(Viewer& viewer, uint16_t x, uint16_t y, uint32_t keys, DrawSurface& dc)
{
    const Settings& s = viewer.settings;
    BoxSelection& sel = viewer.selection;
    if (keys == 0)
        return;
    if (!s.ellipseArmed && !s.rectArmed && !s.roundRectArmed && !s.clusterViewArmed)
        return;
    // With the fresh context's black pen and white brush the band inverts its
    // outline only, and drawing it again takes it away.
    dc.SetROP2(RopMode::NotXorPen);
    if (!isRectEmpty(sel.box))
        dc.Rectangle(sel.box.left, sel.box.top, sel.box.right, sel.box.bottom);
    const int32_t px = x;
    const int32_t py = y;
    sel.box = Rect{std::min(sel.boxAnchorX, px), std::min(sel.boxAnchorY, py), std::max(sel.boxAnchorX, px),
                   std::max(sel.boxAnchorY, py)};
    dc.Rectangle(sel.box.left, sel.box.top, sel.box.right, sel.box.bottom);
}

bool onLeftButtonUp(Viewer& viewer)
{
    Settings& s = viewer.settings;
    BoxSelection& sel = viewer.selection;
    auto request = [](int32_t& armed, int32_t& requested) {
        if (armed) {
            armed = 0;
            requested = 1;
        }
    };
    request(s.ellipseArmed, sel.ellipseRequested);
    request(s.rectArmed, sel.rectRequested);
    request(s.roundRectArmed, sel.roundRectRequested);
    request(s.clusterViewArmed, sel.clusterViewRequested);
    const bool anyRequest = sel.ellipseRequested || sel.rectRequested || sel.roundRectRequested ||
                            sel.clusterViewRequested;
    // Invalidating an empty box repaints nothing: the requests then wait for
    // the next paint of any kind.
    return anyRequest && !isRectEmpty(sel.box);
}

} // namespace glomeran
