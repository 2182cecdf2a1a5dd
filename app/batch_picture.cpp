#include "app/batch_picture.h"

#include <stdlib.h>
#include <unistd.h>

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include "platform/image_surface.h"

namespace {

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

std::string checkPictureTarget(const std::string& path)
{
    const QString name = QString::fromLocal8Bit(path.c_str());
    if (!name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return "--picture: " + quoted(path) + " is not a .png file name";
    const QFileInfo file(name);
    if (file.isDir())
        return "--picture: " + quoted(path) + " is a directory";
    const QString dir = file.absolutePath();
    const QFileInfo directory(dir);
    const std::string dirText = dir.toLocal8Bit().toStdString();
    if (!directory.exists() || !directory.isDir())
        return "--picture: the directory " + quoted(dirText) + " does not exist";
    // The temporary file is made next to the picture, so the directory
    // itself must be writable.
    if (access(dir.toLocal8Bit().constData(), W_OK | X_OK) != 0)
        return "--picture: the directory " + quoted(dirText) + " is not writable";
    // The permission bits do not tell it all (root, read-only and special
    // file systems): a file is made there and taken away again, so that the
    // run does not fail only when its picture is written.
    std::string probe = dirText + "/.glomeran-batch-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return "--picture: the directory " + quoted(dirText) + " is not writable";
    close(fd);
    unlink(probe.c_str());
    return {};
}

Viewer pictureViewer(const BatchOptions& o, int32_t biggestClusterSize)
{
    Viewer viewer;
    Settings& s = viewer.settings;
    s.numSpheres = o.spheres;
    s.radiusFactor = o.radiusFactor;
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

std::string writePicture(const BatchOptions& options, int32_t biggestClusterSize)
{
    const std::string& path = options.picture;
    QImage image(options.boxWidth, options.boxHeight, QImage::Format_RGB32);
    if (image.isNull())
        return "not enough memory for a picture of " + std::to_string(options.boxWidth) + "x" +
               std::to_string(options.boxHeight);
    image.fill(Qt::white);
    {
        ImageSurface surface(image);
        Viewer viewer = pictureViewer(options, biggestClusterSize);
        paint(viewer, surface, RunEnvironment{});
    }

    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write " + quoted(path) + ": " + file.errorString().toLocal8Bit().toStdString();
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return "cannot write " + quoted(path) + ": the PNG could not be encoded";
    }
    if (!file.commit())
        return "cannot write " + quoted(path) + ": " + file.errorString().toLocal8Bit().toStdString();
    return {};
}
