#include "platform/dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

#include "resources/ids.h"

namespace glomeran {

namespace {

const char* const CONTROL_ID = "controlId";

Qt::Alignment textAlignment(uint32_t style)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (style & STYLE_CENTRE)
        horizontal = Qt::AlignHCenter;
    else if (style & STYLE_RIGHT)
        horizontal = Qt::AlignRight;
    return horizontal | ((style & STYLE_VCENTRE) ? Qt::AlignVCenter : Qt::AlignTop);
}

QPixmap placeholderPicture()
{
    QPixmap pixmap(INFO_PICTURE_WIDTH, INFO_PICTURE_HEIGHT);
    pixmap.fill(Qt::black);
    return pixmap;
}

// The scale at which every control of every template fits, starting from the
// font's base units: an average character is 4 units wide and 8 units high.
DialogScale fittingScale()
{
    const QFontMetrics metrics(dialogFont());
    const int averageWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) /
        2;
    const DialogScale base{averageWidth / 4.0, metrics.height() / 8.0};
    DialogScale scale = base;
    for (int step = 0; step < 40; ++step) {
        scale = {base.x * std::pow(1.05, step), base.y * std::pow(1.05, step)};
        bool allFit = true;
        for (uint16_t id : {IDD_INFO, IDD_EMAIL, IDD_STATUS}) {
            TemplateDialog dialog(*loadDialogTemplate(id), nullptr, {}, scale);
            for (const QWidget* control : dialog.controls())
                allFit = allFit && TemplateDialog::controlFits(control);
        }
        if (allFit)
            break;
    }
    return scale;
}

// Where frame (a dialog's whole window) goes so that it lies inside the
// screen's free area; a dialog larger than the area keeps its top-left corner
// on it, so that its title bar can still be reached.
QPoint keptOnScreen(QRect frame, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame.topLeft();
    const QRect area = screen->availableGeometry();
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame.topLeft();
}

// The whole window, frame included, where the platform knows the frame.
QRect frameAt(QDialog& dialog, QPoint topLeft)
{
    dialog.winId();
    return QRect(topLeft, dialog.frameGeometry().size().expandedTo(dialog.size()));
}

void centreOnPointer(QDialog& dialog)
{
    const QPoint pointer = QCursor::pos();
    QRect frame = frameAt(dialog, QPoint(0, 0));
    frame.moveCenter(pointer);
    dialog.move(keptOnScreen(frame, QGuiApplication::screenAt(pointer)));
}

bool closeOn(TemplateDialog& dialog, int id, std::initializer_list<int> closing)
{
    for (int c : closing) {
        if (c == id) {
            dialog.done(id);
            return true;
        }
    }
    return false;
}

} // namespace

QFont dialogFont()
{
    return QApplication::font();
}

DialogScale dialogScale()
{
    static const DialogScale scale = fittingScale();
    return scale;
}

QRect dialogUnitsToPixels(const DialogScale& scale, int x, int y, int width, int height)
{
    const int left = static_cast<int>(std::lround(x * scale.x));
    const int top = static_cast<int>(std::lround(y * scale.y));
    const int right = static_cast<int>(std::lround((x + width) * scale.x));
    const int bottom = static_cast<int>(std::lround((y + height) * scale.y));
    return QRect(left, top, right - left, bottom - top);
}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, CommandHandler handler)
    : TemplateDialog(dialogTemplate, owner, std::move(handler), dialogScale())
{
}

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* owner, CommandHandler handler,
                               const DialogScale& scale)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      template_(dialogTemplate), handler_(std::move(handler)), scale_(scale)
{
    build();
}

void TemplateDialog::build()
{
    setWindowTitle(QString::fromStdString(template_.caption));
    setFont(dialogFont());
    setProperty("templateId", template_.id);
    setFixedSize(dialogUnitsToPixels(scale_, 0, 0, template_.width, template_.height).size());

    QWidget* firstButton = nullptr;
    for (const DialogControl& c : template_.controls) {
        const QRect area = dialogUnitsToPixels(scale_, c.x, c.y, c.width, c.height);
        const QString text = QString::fromStdString(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, this);
            // Enter presses the focused button, as in the dialogs this program always had.
            button->setAutoDefault(true);
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { sendCommand(id); });
            if (!firstButton)
                firstButton = button;
            widget = button;
            break;
        }
        case ControlKind::Text: {
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setIndent(0);
            label->setAlignment(textAlignment(c.style));
            if (c.style & (STYLE_SUNKEN | STYLE_BORDER))
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            widget = label;
            break;
        }
        case ControlKind::GroupBox:
            widget = new QGroupBox(text, this);
            break;
        case ControlKind::Picture: {
            auto* label = new QLabel(this);
            // A dialog without a handler only measures: a blank of the same size will do.
            const QPixmap picture = c.bitmap == IDB_INFO_PICTURE && handler_ ? infoPicture() : placeholderPicture();
            label->setPixmap(picture);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // A picture keeps its own size; only its place comes from the template.
            label->setGeometry(area.x(), area.y(), picture.width() + 2 * label->frameWidth(),
                               picture.height() + 2 * label->frameWidth());
            label->setProperty("templateArea", area);
            widget = label;
            break;
        }
        }
        if (c.kind != ControlKind::Picture)
            widget->setGeometry(area);
        widget->setProperty(CONTROL_ID, c.id);
        controls_.push_back(widget);
    }
    if (firstButton)
        firstButton->setFocus();
}

QWidget* TemplateDialog::control(int id) const
{
    for (QWidget* widget : controls_)
        if (widget->property(CONTROL_ID).toInt() == id)
            return widget;
    return nullptr;
}

bool TemplateDialog::sendCommand(int id)
{
    return handler_ ? handler_(*this, id) : false;
}

void TemplateDialog::reject()
{
    sendCommand(2);
}

bool TemplateDialog::controlFits(const QWidget* control)
{
    const QFontMetrics metrics(control->font());
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
        return text.width() <= inside.width() && text.height() <= inside.height();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->minimumSizeHint().width() <= box->width() && metrics.height() <= box->height();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (!label->pixmap().isNull()) {
            const QRect area = label->property("templateArea").toRect();
            return label->width() <= area.width() + 1 && label->height() <= area.height() + 1;
        }
        const int inner = label->width() - 2 * label->frameWidth();
        const QRect text = metrics.boundingRect(QRect(0, 0, inner, 1 << 20),
                                                static_cast<int>(label->alignment()) | Qt::TextWordWrap, label->text());
        return text.width() <= inner && label->heightForWidth(label->width()) <= label->height();
    }
    return true;
}

StatusDialog::StatusDialog(const Settings& settings, QWidget* owner)
    : TemplateDialog(*loadDialogTemplate(IDD_STATUS), owner,
                     [](TemplateDialog& dialog, int id) {
                         return closeOn(dialog, id, {IDC_STATUS_OK, 2});
                     }),
      settings_(settings)
{
}

void StatusDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    drawnLines_ = statusLines(settings_);
    QPainter painter(this);
    painter.setFont(font());
    // A fresh device context writes black on an opaque white background.
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int ascent = QFontMetrics(font()).ascent();
    int top = rect().top();
    for (const std::string& line : drawnLines_) {
        painter.drawText(QPoint(rect().left(), top + ascent), QString::fromStdString(line));
        top += 20;
    }
}

int runEmailDialog(QWidget* owner)
{
    TemplateDialog dialog(*loadDialogTemplate(IDD_EMAIL), owner, [](TemplateDialog& d, int id) {
        return closeOn(d, id, {1, 2});
    });
    centreOnPointer(dialog);
    return dialog.exec();
}

int runInfoDialog(QWidget* ownerClient)
{
    QWidget* owner = ownerClient ? ownerClient->window() : nullptr;
    TemplateDialog dialog(*loadDialogTemplate(IDD_INFO), owner, [](TemplateDialog& d, int id) {
        if (id == IDC_INFO_EMAIL_BUTTON) {
            runEmailDialog(&d);
            return true;
        }
        return closeOn(d, id, {1, 2});
    });
    const DialogTemplate& t = dialog.dialogTemplate();
    const QRect offset = dialogUnitsToPixels(dialog.scale(), t.x, t.y, 0, 0);
    QPoint origin(0, 0);
    const QScreen* screen = nullptr;
    if (ownerClient) {
        // A window too low for its menu bar leaves no room for the client
        // area, and the layout parks it far outside the window: the window's
        // own corner stands in for it then.
        const QRect window(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        const QPoint client = ownerClient->mapToGlobal(QPoint(0, 0));
        origin = QPoint(std::clamp(client.x(), window.left(), window.right()),
                        std::clamp(client.y(), window.top(), window.bottom()));
        screen = QGuiApplication::screenAt(owner->frameGeometry().center());
        if (!screen)
            screen = owner->screen();
    }
    dialog.move(keptOnScreen(frameAt(dialog, origin + offset.topLeft()), screen));
    return dialog.exec();
}

int runStatusDialog(QWidget* owner, const Settings& settings)
{
    StatusDialog dialog(settings, owner);
    centreOnPointer(dialog);
    return dialog.exec();
}

} // namespace glomeran
