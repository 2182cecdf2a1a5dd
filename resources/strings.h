#pragma once

#include <cstdint>

namespace glomeran {

// The program's addresses, shown in the title, the dialogs and the desktop entry.
inline constexpr const char* CONTACT_EMAIL = "glomeran@example.org";
inline constexpr const char* WEB_PAGE = "https://example.org/glomeran";
inline constexpr const char* MANUAL_URL = "https://example.org/glomeran/manual";

// The string table: the title (103), the start-up text (106) and the class
// name (109). Unknown ids give nullptr.
const char* loadString(uint16_t id);

// Keyboard accelerators: a typed character that sends a command.
struct Accelerator {
    char character;
    uint16_t command;
};

struct AcceleratorTable {
    const Accelerator* entries;
    int32_t count;
};

AcceleratorTable acceleratorTable(uint16_t id);
// The command a typed character sends in the main window, 0 for none.
uint16_t acceleratorCommand(char typed);

} // namespace glomeran
