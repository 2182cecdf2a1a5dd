#pragma once

#include <cstdint>
#include <vector>

namespace glomeran {

// The main menu as data: the bar from left to right, each popup top to
// bottom. An ampersand marks the next letter as the mnemonic.
enum class MenuKind { Command, Separator, Popup };

struct MenuEntry {
    MenuKind kind = MenuKind::Command;
    uint16_t id = 0;              // commands only
    const char* text = nullptr;   // none for separators
    bool grayed = false;          // shown but not selectable
    bool checked = false;         // shown with a check mark
    std::vector<MenuEntry> items; // popups only
};

// Menu 109; an unknown id gives an empty bar.
const std::vector<MenuEntry>& loadMenu(uint16_t id);

} // namespace glomeran
