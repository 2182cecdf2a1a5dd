#pragma once

// What the window needs of the viewer: the program-wide viewer state, the
// commands, the mouse handlers, the paint, and the status lines. No Qt here.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clusters/model_context.h"
#include "viewer/surface.h"

namespace glomeran {

// Everything the menu sets, with the armed flags and the two currency flags.
struct Settings {
    int32_t numSpheres = 0;
    double radiusFactor = 0.0;
    double drawRadiusFactor = 0.0;
    int32_t drawLoops = 0;
    bool throwLoop = false;
    bool initialShow = false;
    bool showClusterwise = false;
    bool showXY = false;
    bool showXZ = false;
    bool showXZZ = false;
    bool showRandomly = false;
    bool showZDecreasing = false;
    bool showZIncreasing = false;
    bool effect3D = false;
    bool stopAtHalf = false;
    int32_t pauseBetweenShows = 0;
    int32_t pauseEachSphere = 1;
    bool biggestOnly = false;
    bool redSpanning = false;
    bool circlePen = false;
    int32_t clusterViewArmed = 0;
    int32_t ellipseArmed = 0;
    int32_t rectArmed = 0;
    int32_t roundRectArmed = 0;
    bool countIsCurrent = false;
    bool spanningIsCurrent = false;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The pulled box, where the button went down, and what the next paint serves.
struct BoxSelection {
    Rect box;
    int32_t boxAnchorX = 0;
    int32_t boxAnchorY = 0;
    int32_t clusterViewRequested = 0;
    int32_t ellipseRequested = 0;
    int32_t rectRequested = 0;
    int32_t roundRectRequested = 0;

    friend bool operator==(const BoxSelection&, const BoxSelection&) = default;
};

// The viewer's program-wide state. The spheres and the cluster table it
// works on come with each command and paint, as a model context.
struct Viewer {
    Settings settings;
    BoxSelection selection;
    int32_t biggestClusterSize = 0;
    int32_t roundRectCornerW = 20;
    int32_t roundRectCornerH = 20;

    friend bool operator==(const Viewer&, const Viewer&) = default;
};

// ---- Commands ---------------------------------------------------------

// What a command asks the window to do.
enum class WindowAction { None, OpenInfo, OpenEmail, OpenStatus, Exit };

struct CommandResult {
    bool isCommand = false; // false: hand the id to the default handling
    WindowAction action = WindowAction::None;
};

// Exit only asks: the window destroys itself and then the program releases
// its spheres, since a paint may still read them until then.
CommandResult applyCommand(Viewer& viewer, const ModelContext& model, uint16_t id);

// ---- Mouse --------------------------------------------------------------

// Key state bits of a mouse message.
inline constexpr uint32_t MK_LBUTTON = 0x0001;
inline constexpr uint32_t MK_RBUTTON = 0x0002;
inline constexpr uint32_t MK_SHIFT = 0x0004;
inline constexpr uint32_t MK_CONTROL = 0x0008;
inline constexpr uint32_t MK_MBUTTON = 0x0010;

void onLeftButtonDown(Viewer& viewer, uint16_t x, uint16_t y, uint32_t keys);
// dc is a fresh context of the window (black pen, white brush, copy mode);
// the rubber band is drawn into it in the inverting mode.
void onMouseMove(Viewer& viewer, uint16_t x, uint16_t y, uint32_t keys, DrawSurface& dc);
// True when the window must erase the box to white and paint it at once
// (clipped to the box) before returning to its event loop.
bool onLeftButtonUp(Viewer& viewer);

// ---- Paint ---------------------------------------------------------------

// What the views keep from one paint to the next to save work; no picture
// depends on it. The ascending z order of the last depth view, with the
// spheres and z values it was made from: the ordering depends on nothing
// else (the list order and the comparisons of z), so a later depth view of
// the same spheres reuses it instead of sorting them again.
struct ViewCache {
    std::vector<int32_t> spheres;
    std::vector<float> z;
    std::vector<int32_t> ascending;
};

struct RunEnvironment {
    // Whether a key press is pending at the console; asked without waiting,
    // once per pass of the throw loop. Empty: never.
    std::function<bool()> keyPending;
    // Kept by the caller between paints; none: the views of one paint share
    // one of their own.
    ViewCache* cache = nullptr;
};

// The paint handler: the stock grey brush, the requested shapes, then the
// requested counting run. dc is the paint's context, clipped to the box.
// A run requested while N is 0 counts and draws nothing; a box without area
// is counted (and searched for spanning clusters) but nothing is drawn. Both
// end like any run: request served, view armed again, box emptied.
void paint(Viewer& viewer, const ModelContext& model, DrawSurface& dc, const RunEnvironment& environment);

// ---- Status dialog ---------------------------------------------------------

// The lines of the Status dialog, top to bottom, 20 pixels apart.
std::vector<std::string> statusLines(const Settings& settings);
// Nine significant digits, trailing zeros dropped, three exponent digits:
// 1.0 -> "1.", 0.97 -> "0.97", 0.0625 -> "6.25e-002".
std::string formatFactor(double value);

} // namespace glomeran
