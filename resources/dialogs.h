#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glomeran {

// Dialog templates as data. Positions and sizes are dialog units.

enum class ControlKind { PushButton, Text, GroupBox, Picture };

// Style flags of a control.
enum ControlStyle : uint32_t {
    STYLE_DEFAULT_BUTTON = 1u << 0,
    STYLE_MULTILINE = 1u << 1,
    STYLE_CENTRE = 1u << 2,  // text centred horizontally
    STYLE_RIGHT = 1u << 3,   // text right-aligned
    STYLE_VCENTRE = 1u << 4, // text centred vertically
    STYLE_SUNKEN = 1u << 5,
    STYLE_BORDER = 1u << 6,
    STYLE_CLIENT_EDGE = 1u << 7,
    STYLE_STATIC_EDGE = 1u << 8,
};

// The id of controls that nobody addresses.
inline constexpr int32_t NO_CONTROL_ID = -1;

struct DialogControl {
    int32_t id = NO_CONTROL_ID;
    ControlKind kind = ControlKind::Text;
    uint32_t style = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string text;
    uint16_t bitmap = 0; // pictures only
};

// Where a dialog appears: at its position relative to the owner's client
// area, or centred on the mouse pointer.
enum class DialogPlacement { OwnerClient, CentreOnPointer };

struct DialogTemplate {
    uint16_t id = 0;
    std::string caption;
    DialogPlacement placement = DialogPlacement::OwnerClient;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0; // of the client area
    int32_t height = 0;
    const char* fontName = "System";
    int32_t pointSize = 8;
    std::vector<DialogControl> controls;
};

// Templates 109 (Info), 103 (eMail) and 110 (Status); nullptr otherwise.
const DialogTemplate* loadDialogTemplate(uint16_t id);

// Bitmap 149, the Info dialog's picture, is drawn by the program at this size.
inline constexpr int32_t INFO_PICTURE_WIDTH = 471;
inline constexpr int32_t INFO_PICTURE_HEIGHT = 409;

// The label of the Info dialog.
inline constexpr const char* VERSION_LABEL = "Glomeran ver3.0.3";

} // namespace glomeran
