#include "platform/application.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include "model/exit_status.h"
#include "platform/console_keys.h"
#include "platform/display_check.h"
#include "platform/icons.h"
#include "platform/main_window.h"
#include "platform/program_model.h"

namespace glomeran {

void setProgramIdentity()
{
    QApplication::setApplicationName(QStringLiteral("glomeran"));
    QApplication::setApplicationVersion(QStringLiteral(GLOMERAN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.example.glomeran"));
}

int runApplication(int argc, char** argv)
{
    const std::string program = argc > 0 && argv[0] ? argv[0] : "glomeran";
    const std::string problem = displayProblem(
        program, [](const char* name) { return std::getenv(name); }, canOpenXDisplay);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return EXIT_NO_DISPLAY;
    }

    resetCentres(SphereArray, 0, MAX_SPHERES, 3);

    QApplication app(argc, argv);
    setProgramIdentity();
    QApplication::setWindowIcon(mainWindowIcon());

    static Viewer viewer;
    int status = 0;
    {
        MainWindow window(viewer, programModel());
        // A default size, the place left to the window manager.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window.resize(area.width() * 3 / 4, area.height() * 3 / 4);
        }
        window.show();
        window.clientArea()->drawStartupText();
        status = QApplication::exec();
    }
    restoreConsole();
    releaseSphereArray();
    return status;
}

} // namespace glomeran
