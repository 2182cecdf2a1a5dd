#include "app/batch_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <new>

#include "app/output_file.h"
#include "app/quoted.h"
#include "platform/image_surface.h"

namespace glomeran {

namespace {

bool endsWithPng(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return end == ".png";
}

} // namespace

std::string checkPictureTarget(const std::string& path)
{
    if (!endsWithPng(path))
        return "--picture: " + quoted(path) + " is not a .png file name";
    return checkOutputTarget("--picture", path);
}

Viewer pictureViewer(const BatchOptions& o, double radiusFactor, int32_t biggestClusterSize)
{
    Viewer viewer;
    Settings& s = viewer.settings;
    s.numSpheres = o.spheres;
    s.radiusFactor = radiusFactor;
    s.drawRadiusFactor = o.drawRadius;
    s.drawLoops = 1;
    s.throwLoop = false;
    s.initialShow = (o.views & VIEW_INITIAL) != 0;
    s.showClusterwise = (o.views & VIEW_SHOW1) != 0;
    s.showXY = (o.views & VIEW_SHOW2) != 0;
    s.showXZ = (o.views & VIEW_SHOW3) != 0;
    s.showXZZ = (o.views & VIEW_SHOW4) != 0;
    s.showRandomly = (o.views & VIEW_SHOW7) != 0;
    s.showZDecreasing = (o.views & VIEW_SHOW5) != 0;
    s.showZIncreasing = (o.views & VIEW_SHOW6) != 0;
    s.effect3D = o.effect3D;
    s.stopAtHalf = o.stopAtHalf;
    s.pauseBetweenShows = 0;
    s.pauseEachSphere = 0;
    s.biggestOnly = o.biggestOnly;
    s.redSpanning = o.redSpanning;
    s.circlePen = o.circlePen;
    s.countIsCurrent = true;
    s.spanningIsCurrent = true;
    viewer.biggestClusterSize = biggestClusterSize;
    viewer.selection.box = Rect{0, 0, o.boxWidth, o.boxHeight};
    viewer.selection.clusterViewRequested = 1;
    return viewer;
}

std::string writePicture(const BatchOptions& options, const ModelContext& model, double radiusFactor,
                         int32_t biggestClusterSize)
{
    std::string memory = "not enough memory for a picture of " + std::to_string(options.boxWidth) + "x" +
                         std::to_string(options.boxHeight);
    try {
        QImage image(options.boxWidth, options.boxHeight, QImage::Format_RGB32);
        if (image.isNull())
            return memory;
        image.fill(Qt::white);
        {
            ImageSurface surface(image);
            Viewer viewer = pictureViewer(options, radiusFactor, biggestClusterSize);
            paint(viewer, model, surface, RunEnvironment{});
        }
        // Encoded in memory and written through a descriptor of our own: a
        // failed write is then seen, whatever a Qt device would report.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return "cannot write " + quoted(options.picture) + ": the PNG could not be encoded";
        OutputFile file;
        if (!openOutput(file, options.picture) ||
            !writeOutput(file, png.constData(), static_cast<size_t>(png.size())) || !commitOutput(file))
            return file.error;
        return {};
    } catch (const std::bad_alloc&) {
        return memory;
    }
}

} // namespace glomeran
