#pragma once

// The picture of glomeran-batch: the last pass drawn as the viewer draws it.

#include <cstdint>
#include <string>

#include "app/batch_options.h"
#include "viewer/viewer.h"

namespace glomeran {

// Whether a picture can be written to path: a .png name that an output
// file can be made for (see app/output_file.h). Empty when it can, else the
// problem in one line. Checked before anything is counted.
std::string checkPictureTarget(const std::string& path);

// The viewer's state for drawing the last pass (counted at radiusFactor
// times the critical radius): the options' views and
// settings, pauses off, one draw loop, the box at (0, 0), a run requested,
// and the count (and its spanning bits) current, so the paint does not
// count again.
Viewer pictureViewer(const BatchOptions& options, double radiusFactor, int32_t biggestClusterSize);

// Draws the last pass, counted in model, into a picture that starts white,
// as the erased window does, and writes it as an output file
// (app/output_file.h). Empty on success, else the problem in one line.
std::string writePicture(const BatchOptions& options, const ModelContext& model, double radiusFactor,
                         int32_t biggestClusterSize);

} // namespace glomeran
