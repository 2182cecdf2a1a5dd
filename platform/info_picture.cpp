#include <QImage>
#include <QPixmap>

#include "clusters/model_context.h"
#include "model/random.h"
#include "platform/dialogs.h"
#include "platform/image_surface.h"
#include "resources/ids.h"
#include "viewer/viewer.h"

namespace glomeran {

namespace {

// The picture throws spheres of its own, and the generator then goes on
// where it was.
struct GeneratorKept {
    uint32_t state = generatorState();
    ~GeneratorKept() { seedGenerator(state); }
};

} // namespace

// The big cluster above the critical point in the 3D depth view, inside the
// perspective frame of the cube.
QImage renderInfoPicture()
{
    const int margin = 6;
    QImage image(INFO_PICTURE_WIDTH, INFO_PICTURE_HEIGHT, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // A model of its own: what the user has thrown and counted stays.
        ModelStorage storage;
        const ModelContext model = storage.context();
        const GeneratorKept generator;
        Viewer viewer;
        for (uint16_t id : {IDM_INITIALIZE, IDM_RADIUS_110, IDM_ALL_SHOWS_OFF, IDM_Z_INCREASING, IDM_EFFECT_3D,
                            IDM_BIGGEST_ONLY_ON, IDM_DRAWN_050})
            applyCommand(viewer, model, id);
        viewer.selection.box = {margin, margin, INFO_PICTURE_WIDTH - margin, INFO_PICTURE_HEIGHT - margin};
        viewer.selection.clusterViewRequested = 1;
        ImageSurface surface(image);
        surface.setClip(viewer.selection.box);
        paint(viewer, model, surface, RunEnvironment{});
    }
    // Dark space with a grey cube: the view's light grey becomes black and
    // its black frame grey.
    const QRgb lightGrey = qRgb(200, 200, 200);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x] | 0xff000000u;
            if (pixel == lightGrey)
                row[x] = black;
            else if (pixel == black && x >= margin && y >= margin && x < image.width() - margin &&
                     y < image.height() - margin)
                row[x] = qRgb(150, 150, 150);
        }
    }
    return image;
}

QPixmap infoPicture()
{
    // Kept as an image: a pixmap must not outlive the application object.
    static const QImage picture = renderInfoPicture();
    return QPixmap::fromImage(picture);
}

} // namespace glomeran
