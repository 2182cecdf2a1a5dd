#pragma once

// The window program from start to end; returns the process's exit status.
int runApplication(int argc, char** argv);
