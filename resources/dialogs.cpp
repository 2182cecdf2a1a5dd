#include "resources/dialogs.h"

#include "resources/ids.h"
#include "resources/strings.h"

namespace glomeran {

namespace {

DialogControl control(int32_t id, ControlKind kind, uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h,
                      std::string text)
{
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.style = style;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.text = std::move(text);
    return c;
}

DialogTemplate infoTemplate()
{
    const std::string email = CONTACT_EMAIL;
    const std::string manual = MANUAL_URL;
    DialogTemplate t;
    t.id = IDD_INFO;
    t.caption = "More Infos on " + manual;
    t.placement = DialogPlacement::OwnerClient;
    t.x = 22;
    t.y = 17;
    t.width = 434;
    t.height = 229;
    DialogControl picture = control(NO_CONTROL_ID, ControlKind::Picture, STYLE_SUNKEN, 198, 0, 237, 206, "");
    picture.bitmap = IDB_INFO_PICTURE;
    t.controls = {
        control(IDC_INFO_EMAIL_BUTTON, ControlKind::PushButton, STYLE_DEFAULT_BUTTON | STYLE_MULTILINE | STYLE_CENTRE,
                44, 194, 126, 33, "4) Please_send_your_\nimpressions and suggestions to:\n" + email),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 10, 97, 143, 25,
                "N.B.:\n*) The diameter of the spheres on the screen is only approximately correct."),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 24, 42, 149, 33, "3) NEW: \n * Looping\n * Draw Only Biggest"),
        control(NO_CONTROL_ID, ControlKind::GroupBox, STYLE_CLIENT_EDGE | STYLE_STATIC_EDGE, 42, 160, 120, 26,
                "Dieses Programm ist gewidmet:"),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 64, 173, 63, 13, "all who wonder"),
        control(NO_CONTROL_ID, ControlKind::Text, STYLE_CENTRE | STYLE_SUNKEN | STYLE_BORDER, 126, 7, 26, 10, "3 dim"),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 10, 121, 127, 17,
                "*) If you want visual overlap control,\n the box has to be square!"),
        control(2, ControlKind::PushButton, STYLE_DEFAULT_BUTTON, 320, 207, 114, 22, "Just say OK"),
        picture,
        control(NO_CONTROL_ID, ControlKind::Text, 0, 4, 3, 101, 37,
                "Short manual: \n1) Always Initialize once (!)\n2) Then click-and-pull a box\n(as often as you want)"),
        control(NO_CONTROL_ID, ControlKind::Text, STYLE_CENTRE, 108, 21, 84, 11, VERSION_LABEL),
        control(NO_CONTROL_ID, ControlKind::Text, STYLE_RIGHT, 52, 76, 145, 17,
                "For a (movie-like, graphical) manual, see\n" + manual),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 10, 137, 110, 19,
                "*) critical fillingfactor \n    ffc(N->infinity) = 0.3416"),
    };
    return t;
}

DialogTemplate emailTemplate()
{
    DialogTemplate t;
    t.id = IDD_EMAIL;
    t.caption = "eMail";
    t.placement = DialogPlacement::CentreOnPointer;
    t.width = 171;
    t.height = 129;
    t.controls = {
        control(2, ControlKind::PushButton, STYLE_DEFAULT_BUTTON, 19, 99, 124, 22, "OK, I do that now..."),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 4, 1, 166, 26,
                "Hi!\nVery nice, that you want to send me your feedback!\nJust open your eMail-programm and write to:"),
        control(NO_CONTROL_ID, ControlKind::Text, STYLE_CENTRE | STYLE_VCENTRE | STYLE_SUNKEN | STYLE_BORDER, 13, 33,
                137, 26, CONTACT_EMAIL),
        control(NO_CONTROL_ID, ControlKind::Text, 0, 16, 65, 133, 27,
                "At the moment I don't know yet how to\nopen your eMail-client automatically\n- so you have to do "
                "that for me. Thanks"),
    };
    return t;
}

DialogTemplate statusTemplate()
{
    DialogTemplate t;
    t.id = IDD_STATUS;
    t.caption = "Status: The current settings";
    t.placement = DialogPlacement::CentreOnPointer;
    t.width = 148;
    t.height = 80;
    t.controls = {
        control(IDC_STATUS_OK, ControlKind::PushButton, STYLE_DEFAULT_BUTTON | STYLE_MULTILINE | STYLE_CENTRE, 11, 47,
                124, 33, "OK, \nnow change the parameters \nor throw new spheres..."),
    };
    return t;
}

} // namespace

const DialogTemplate* loadDialogTemplate(uint16_t id)
{
    static const DialogTemplate info = infoTemplate();
    static const DialogTemplate email = emailTemplate();
    static const DialogTemplate status = statusTemplate();
    switch (id) {
    case IDD_INFO:
        return &info;
    case IDD_EMAIL:
        return &email;
    case IDD_STATUS:
        return &status;
    default:
        return nullptr;
    }
}

} // namespace glomeran
