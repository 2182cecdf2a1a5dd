#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clusters/model_context.h"
#include "model/params.h"
#include "model/pause.h"
#include "model/random.h"
#include "model/sphere.h"
#include "resources/ids.h"
#include "support/recording_surface.h"
#include "viewer/viewer.h"
#include "viewer/views.h"

namespace glomeran {

// A model of its own for every test, a clock that moves one
// millisecond per reading (so no pause really waits), and every wait of
// positive length noted as "pause" in the surface that notes is set to.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seedGenerator(1);
        now = 0;
        setClockSource([this] { return ++now; });
        notes = &dc;
        setPauseHook([this] {
            ++pauses;
            if (notes)
                notes->note("pause");
        });
    }

    void TearDown() override
    {
        setClockSource({});
        setPauseHook({});
    }

    void initialize() { applyCommand(viewer, model, IDM_INITIALIZE); }

    void place(int32_t i, float x, float y, float z)
    {
        model.spheres[i].c.comp[0] = x;
        model.spheres[i].c.comp[1] = y;
        model.spheres[i].c.comp[2] = z;
    }

    // Settings with every view off, as after "Initialize" and "all shows OFF".
    void initializeWithViewsOff()
    {
        initialize();
        applyCommand(viewer, model, IDM_ALL_SHOWS_OFF);
        viewer.settings.clusterViewArmed = 1;
    }

    // The pulled box, released, painted.
    void run(Rect box)
    {
        viewer.selection.box = box;
        viewer.selection.clusterViewRequested = 1;
        paint(viewer, model, dc, environment);
    }

    // The texts of the calls from the first to the last drawing call of the
    // views (objects' creation and deletion left out).
    std::vector<std::string> viewCalls() const
    {
        std::vector<std::string> out;
        for (const auto& c : dc.calls())
            if (c.name != "CreateSolidBrush" && c.name != "CreatePen" && c.name != "DeleteObject" &&
                c.name != "GetStockObject" && c.text != "SelectObject(stock GrayBrush)")
                out.push_back(c.text);
        return out;
    }

    std::vector<RecordingSurface::Call> ellipses() const { return dc.named("Ellipse"); }

    // The radius and the screen scale a run of the present settings uses.
    double runRadius() const
    {
        const Settings& s = viewer.settings;
        return s.radiusFactor * criticalRadius(s.numSpheres, 1.0f, 3);
    }
    ScreenScale runScale(const Rect& box) const
    {
        const Settings& s = viewer.settings;
        const double phi = fillingFactor(runRadius(), s.numSpheres, 1.0f, 3);
        return makeScreenScale(box, s.numSpheres, phi, s.drawRadiusFactor);
    }

    // N = 39 at a quarter of the critical radius: two chains of 16 spheres,
    // one across x (spheres 1..16) and one across y (17..32), which tie for
    // the biggest cluster and both span; seven single spheres (33..39).
    void tieConfiguration()
    {
        initializeWithViewsOff();
        applyCommand(viewer, model, IDM_SPHERES_39);
        applyCommand(viewer, model, IDM_RADIUS_025);
        for (int32_t k = 0; k < 16; ++k) {
            place(1 + k, k / 15.0f, 0.2f, 0.2f);
            place(17 + k, 0.8f, k / 15.0f, 0.8f);
        }
        for (int32_t j = 0; j < 7; ++j)
            place(33 + j, 0.5f, 0.5f, 0.1f + 0.12f * j);
    }

    static constexpr Rect EXAMPLE_BOX{100, 50, 500, 350};

    ModelStorage storage;
    const ModelContext model = storage.context();
    Viewer viewer;
    RecordingSurface dc;
    RecordingSurface* notes = nullptr;
    // Kept between paints, as the window keeps it.
    ViewCache cache;
    RunEnvironment environment{{}, &cache};
    int32_t now = 0;
    int32_t pauses = 0;
};

inline std::string rectText(const char* name, int32_t l, int32_t t, int32_t r, int32_t b)
{
    return std::string(name) + "(" + std::to_string(l) + ", " + std::to_string(t) + ", " + std::to_string(r) + ", " +
           std::to_string(b) + ")";
}

// The flat disc of a point (u, v) as the views place it.
inline std::string flatEllipse(const ScreenScale& sc, const Rect& box, double u, double v)
{
    const double cx = box.left + u * sc.boxWidth;
    const double cy = box.top + v * sc.boxHeight;
    const double rx = sc.drawnDiameterX / 2.0;
    const double ry = sc.drawnDiameterY / 2.0;
    return rectText("Ellipse", int32_t(cx - rx), int32_t(cy - ry), int32_t(cx + rx), int32_t(cy + ry));
}

} // namespace glomeran
