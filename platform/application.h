#pragma once

namespace glomeran {

// The window program from start to end; returns the process's exit status.
int runApplication(int argc, char** argv);

// What desktops know the program by: the version; the id of its desktop
// entry and metainfo (the desktop file name, and the application id on
// Wayland); the application name, which Qt gives X11 windows as their class,
// so that it is the desktop entry's StartupWMClass.
void setProgramIdentity();

} // namespace glomeran
