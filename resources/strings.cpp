#include "resources/strings.h"

#include <iterator>

#include "resources/ids.h"

namespace glomeran {

namespace {

const Accelerator mainAccelerators[] = {
    {'?', IDM_INFO},
    {'/', IDM_INFO},
};

} // namespace

const char* loadString(uint16_t id)
{
    switch (id) {
    case IDS_TITLE:
        return "glomeran@example.org (3dim)  https://example.org/glomeran";
    case IDS_STARTUP_TEXT:
        return "\n\nHallo Welt!\n\nBegin with:\n\n1) Tallyon....Initialize\n2) Click-and-pull a box for the spheres";
    case IDS_CLASS_NAME:
        return "glomeran@example.org";
    default:
        return nullptr;
    }
}

AcceleratorTable acceleratorTable(uint16_t id)
{
    if (id == IDR_ACCELERATORS)
        return {mainAccelerators, static_cast<int32_t>(std::size(mainAccelerators))};
    return {nullptr, 0};
}

uint16_t acceleratorCommand(char typed)
{
    const AcceleratorTable table = acceleratorTable(IDR_ACCELERATORS);
    for (int32_t i = 0; i < table.count; ++i)
        if (table.entries[i].character == typed)
            return table.entries[i].command;
    return 0;
}

} // namespace glomeran
