#include "platform/display_check.h"

#include <xcb/xcb.h>

namespace glomeran {

namespace {

bool isSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

std::string advice(const std::string& program)
{
    return "; start it in a desktop session, or in a virtual display: xvfb-run " + program;
}

std::string xProblem(const std::string& program, const EnvironmentLookup& env, const XDisplayProbe& canOpenX)
{
    const char* display = env("DISPLAY");
    if (!isSet(display))
        return "glomeran: no display to show the window on (DISPLAY is not set)" + advice(program);
    if (!canOpenX(display))
        return std::string("glomeran: cannot open the display \"") + display + "\"" + advice(program);
    return {};
}

} // namespace

std::string displayProblem(const std::string& program, const EnvironmentLookup& env, const XDisplayProbe& canOpenX)
{
    const char* chosen = env("QT_QPA_PLATFORM");
    if (isSet(chosen)) {
        // The first platform of a fallback list, without its options.
        const std::string platformList = chosen;
        const std::string name = platformList.substr(0, platformList.find_first_of(":;"));
        if (platformList.find(';') != std::string::npos)
            return {}; // Qt tries each in turn and reports itself
        if (name == "xcb")
            return xProblem(program, env, canOpenX);
        if (name == "wayland" || name == "wayland-egl") {
            if (!isSet(env("WAYLAND_DISPLAY")))
                return "glomeran: no Wayland display (WAYLAND_DISPLAY is not set)" + advice(program);
            return {};
        }
        return {}; // offscreen, vnc, eglfs ...: no display server needed
    }
    const char* display = env("DISPLAY");
    if (isSet(display) && canOpenX(display))
        return {};
    // Qt goes to Wayland when it finds no X display.
    if (isSet(env("WAYLAND_DISPLAY")))
        return {};
    return xProblem(program, env, canOpenX);
}

bool canOpenXDisplay(const std::string& name)
{
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

} // namespace glomeran
