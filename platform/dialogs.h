#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

#include "resources/dialogs.h"
#include "viewer/viewer.h"

namespace glomeran {

// Pixels per dialog unit. Chosen once from the dialog font's base units and
// raised until every text of the three dialogs fits its control, so that
// all dialogs share one scale.
struct DialogScale {
    double x = 2.0;
    double y = 2.0;
};

QFont dialogFont();
DialogScale dialogScale();
QRect dialogUnitsToPixels(const DialogScale& scale, int x, int y, int width, int height);

// A modal dialog built from a template. Buttons, Esc and the close box send
// their ids to the handler, which closes the dialog (done) or not; it
// answers whether it handled the id, as a dialog procedure does.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    using CommandHandler = std::function<bool(TemplateDialog&, int)>;

    TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, CommandHandler handler);
    TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, CommandHandler handler,
                   const DialogScale& scale);

    const DialogTemplate& dialogTemplate() const { return template_; }
    const DialogScale& scale() const { return scale_; }
    // The controls in template order; each carries its id in the property "controlId".
    const std::vector<QWidget*>& controls() const { return controls_; }
    QWidget* control(int id) const;
    bool sendCommand(int id);

    // Whether the control shows its whole text (or picture) at its size.
    static bool controlFits(const QWidget* control);

protected:
    void reject() override; // Esc and the close box: id 2

private:
    void build();

    DialogTemplate template_;
    CommandHandler handler_;
    DialogScale scale_;
    std::vector<QWidget*> controls_;
};

// The Status dialog draws the status lines itself, on every paint.
class StatusDialog : public TemplateDialog {
    Q_OBJECT

public:
    StatusDialog(const Settings& settings, QWidget* owner);
    // What the last paint drew, top to bottom.
    const std::vector<std::string>& drawnLines() const { return drawnLines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Settings& settings_;
    std::vector<std::string> drawnLines_;
};

// Bitmap 149, drawn by the program's own depth view; the first call draws
// it, later ones give the same picture.
QPixmap infoPicture();
QImage renderInfoPicture();

// The three dialogs, modal; each returns the id that closed it. Info sits at
// its template position relative to ownerClient (the main window's client
// area), the others are centred on the mouse pointer; each is moved in as
// far as needed to lie on the screen.
int runInfoDialog(QWidget* ownerClient);
int runEmailDialog(QWidget* owner);
int runStatusDialog(QWidget* owner, const Settings& settings);

} // namespace glomeran
