/*
 * Compares the program's menu, strings, accelerator keys, dialog templates and icons with values
 * written out in the tests. The loaders are asked by resource id and their lists are compared by
 * position, so a moved entry fails just as a changed one does. The menu tree is walked by a
 * recursive helper against expectedMainMenu(), the dialogs by index against expectedTemplates().
 * Besides the known ids, the tests ask for ids that must have no resource and expect an empty
 * list, a null pointer or a zero count. Sizes and pointers are asserted before a list is indexed
 * or a pointer is followed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_menu.h"
#include "resources/dialogs.h"
#include "resources/icons.h"
#include "resources/ids.h"
#include "resources/menu.h"
#include "resources/strings.h"

using namespace glomeran;

namespace {

// Walks both trees depth first. The text in where grows with the depth, for example "bar / 0 ..."
// and then "bar / 0 ... / 2 ...", so a failure names its place in the tree. A failed ASSERT leaves
// only the present call; the caller goes on with its next entry.
void expectSameEntries(const std::vector<MenuEntry>& actual, const std::vector<ExpectedEntry>& expected,
                       const std::string& where)
{
    // The loop below indexes actual by the size of expected, so a shorter actual list has to end
    // the call here.
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i) {
        const MenuEntry& a = actual[i];
        const ExpectedEntry& e = expected[i];
        const std::string here = where + " / " + std::to_string(i) + " " + e.text;
        EXPECT_EQ(a.kind, e.kind) << here;
        // A separator is compared by its kind alone; its text, flags, id and children are not
        // looked at.
        if (e.kind == MenuKind::Separator)
            continue;
        EXPECT_EQ(std::string(a.text), e.text) << here;
        EXPECT_EQ(a.grayed, e.grayed) << here;
        EXPECT_EQ(a.checked, e.checked) << here;
        // Ids are compared for commands only, so the id a popup may carry is left open.
        if (e.kind == MenuKind::Command) {
            EXPECT_EQ(a.id, e.id) << here;
        }
        // The recursion ends at entries without children: both lists have size 0 and the loop does
        // not run.
        expectSameEntries(a.items, e.items, here);
    }
}

TEST(MenuResource, EveryPopupItemIdAndSeparatorInOrder)
{
    expectSameEntries(loadMenu(IDR_MAIN_MENU), expectedMainMenu(), "bar");
    EXPECT_TRUE(loadMenu(1).empty());
}

TEST(MenuResource, EveryCommandIdAppearsOnce)
{
    std::vector<uint16_t> ids;
    // The lambda calls itself, which needs a named type such as std::function; with auto it could
    // not be used inside its own initialiser.
    std::function<void(const std::vector<MenuEntry>&)> collect = [&](const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            // Only commands are collected, but the items of each entry are searched whatever its
            // kind, so nested popups are reached.
            if (e.kind == MenuKind::Command)
                ids.push_back(e.id);
            collect(e.items);
        }
    };
    collect(loadMenu(IDR_MAIN_MENU));
    std::vector<uint16_t> sorted = ids;
    // Sorting brings equal ids together, which adjacent_find needs: 5, 9, 5 becomes 5, 5, 9 and
    // the pair is found at the first 5. Without a duplicate it returns the end.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Every command of the program has its item.
    EXPECT_EQ(ids.size(), 77u);
}

TEST(StringResource, TitleStartupTextAndClassName)
{
    EXPECT_STREQ(loadString(IDS_TITLE), "glomeran@example.org (3dim)  https://example.org/glomeran");
    EXPECT_STREQ(loadString(IDS_STARTUP_TEXT),
                 "\n\nHallo Welt!\n\nBegin with:\n\n1) Tallyon....Initialize\n2) Click-and-pull a box for the spheres");
    EXPECT_STREQ(loadString(IDS_CLASS_NAME), "glomeran@example.org");
    EXPECT_EQ(loadString(107), nullptr);
}

TEST(AcceleratorResource, QuestionMarkAndSlashOpenInfo)
{
    const AcceleratorTable table = acceleratorTable(IDR_ACCELERATORS);
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(acceleratorCommand('?'), IDM_INFO);
    EXPECT_EQ(acceleratorCommand('/'), IDM_INFO);
    // Other characters must give 0, the value for no command. The zero character is among them, so
    // it must not match an entry either. The failure text prints the number because some of these
    // characters are hard to see.
    for (char other : {'i', '\\', '-', ' ', '\0'})
        EXPECT_EQ(acceleratorCommand(other), 0) << static_cast<int>(other);
    EXPECT_EQ(acceleratorTable(1).count, 0);
}

// One control as a template must hold it. The lists below fill the fields by position, so a change
// in their order here has to be made in those lists too.
struct ExpectedControl {
    int32_t id;
    ControlKind kind;
    uint32_t style;
    int32_t x, y, width, height;
    std::string text;
};

struct ExpectedTemplate {
    uint16_t id;
    std::string caption;
    DialogPlacement placement;
    int32_t x, y, width, height;
    std::vector<ExpectedControl> controls;
};

// The controls are listed in template order, because the test compares them by index. The bitmap
// of a picture control is not listed here; the test derives it from the kind.
std::vector<ExpectedTemplate> expectedTemplates()
{
    const uint32_t defaultButton = STYLE_DEFAULT_BUTTON;
    return {
        {IDD_INFO,
         "More Infos on https://example.org/glomeran/manual",
         DialogPlacement::OwnerClient,
         22,
         17,
         434,
         229,
         {
             {1008, ControlKind::PushButton, defaultButton | STYLE_MULTILINE | STYLE_CENTRE, 44, 194, 126, 33,
              "4) Please_send_your_\nimpressions and suggestions to:\nglomeran@example.org"},
             {-1, ControlKind::Text, 0, 10, 97, 143, 25,
              "N.B.:\n*) The diameter of the spheres on the screen is only approximately correct."},
             {-1, ControlKind::Text, 0, 24, 42, 149, 33, "3) NEW: \n * Looping\n * Draw Only Biggest"},
             {-1, ControlKind::GroupBox, STYLE_CLIENT_EDGE | STYLE_STATIC_EDGE, 42, 160, 120, 26,
              "Dieses Programm ist gewidmet:"},
             {-1, ControlKind::Text, 0, 64, 173, 63, 13, "all who wonder"},
             {-1, ControlKind::Text, STYLE_CENTRE | STYLE_SUNKEN | STYLE_BORDER, 126, 7, 26, 10, "3 dim"},
             {-1, ControlKind::Text, 0, 10, 121, 127, 17,
              "*) If you want visual overlap control,\n the box has to be square!"},
             {2, ControlKind::PushButton, defaultButton, 320, 207, 114, 22, "Just say OK"},
             {-1, ControlKind::Picture, STYLE_SUNKEN, 198, 0, 237, 206, ""},
             {-1, ControlKind::Text, 0, 4, 3, 101, 37,
              "Short manual: \n1) Always Initialize once (!)\n2) Then click-and-pull a box\n(as often as you want)"},
             {-1, ControlKind::Text, STYLE_CENTRE, 108, 21, 84, 11, "Glomeran ver3.0.3"},
             {-1, ControlKind::Text, STYLE_RIGHT, 52, 76, 145, 17,
              "For a (movie-like, graphical) manual, see\nhttps://example.org/glomeran/manual"},
             {-1, ControlKind::Text, 0, 10, 137, 110, 19, "*) critical fillingfactor \n    ffc(N->infinity) = 0.3416"},
         }},
        {IDD_EMAIL,
         "eMail",
         DialogPlacement::CentreOnPointer,
         0,
         0,
         171,
         129,
         {
             {2, ControlKind::PushButton, defaultButton, 19, 99, 124, 22, "OK, I do that now..."},
             {-1, ControlKind::Text, 0, 4, 1, 166, 26,
              "Hi!\nVery nice, that you want to send me your feedback!\nJust open your eMail-programm and write to:"},
             {-1, ControlKind::Text, STYLE_CENTRE | STYLE_VCENTRE | STYLE_SUNKEN | STYLE_BORDER, 13, 33, 137, 26,
              "glomeran@example.org"},
             {-1, ControlKind::Text, 0, 16, 65, 133, 27,
              "At the moment I don't know yet how to\nopen your eMail-client automatically\n- so you have to do that "
              "for me. Thanks"},
         }},
        {IDD_STATUS,
         "Status: The current settings",
         DialogPlacement::CentreOnPointer,
         0,
         0,
         148,
         80,
         {
             {1012, ControlKind::PushButton, defaultButton | STYLE_MULTILINE | STYLE_CENTRE, 11, 47, 124, 33,
              "OK, \nnow change the parameters \nor throw new spheres..."},
         }},
    };
}

TEST(DialogResource, TemplatesWithCaptionsSizesAndControls)
{
    for (const ExpectedTemplate& e : expectedTemplates()) {
        const DialogTemplate* t = loadDialogTemplate(e.id);
        // Ends the test at a missing template, since the lines below follow the pointer.
        ASSERT_NE(t, nullptr) << e.id;
        EXPECT_EQ(t->caption, e.caption);
        EXPECT_EQ(t->placement, e.placement) << e.id;
        EXPECT_EQ(t->x, e.x) << e.id;
        EXPECT_EQ(t->y, e.y) << e.id;
        EXPECT_EQ(t->width, e.width) << e.id;
        EXPECT_EQ(t->height, e.height) << e.id;
        // Font and point size are the same for all templates, so they are not fields of
        // ExpectedTemplate.
        EXPECT_STREQ(t->fontName, "System");
        EXPECT_EQ(t->pointSize, 8);
        ASSERT_EQ(t->controls.size(), e.controls.size()) << e.id;
        for (size_t i = 0; i < e.controls.size(); ++i) {
            const DialogControl& c = t->controls[i];
            const ExpectedControl& x = e.controls[i];
            const std::string where = std::to_string(e.id) + " control " + std::to_string(i);
            EXPECT_EQ(c.id, x.id) << where;
            EXPECT_EQ(c.kind, x.kind) << where;
            EXPECT_EQ(c.style, x.style) << where;
            EXPECT_EQ(c.x, x.x) << where;
            EXPECT_EQ(c.y, x.y) << where;
            EXPECT_EQ(c.width, x.width) << where;
            EXPECT_EQ(c.height, x.height) << where;
            EXPECT_EQ(c.text, x.text) << where;
            // A bitmap is wanted for picture controls only; any other kind must hold 0, so a stray
            // bitmap fails as well.
            EXPECT_EQ(c.bitmap, x.kind == ControlKind::Picture ? IDB_INFO_PICTURE : 0) << where;
        }
    }
    EXPECT_EQ(loadDialogTemplate(1), nullptr);
}

TEST(IconResource, LargeIconHasTwoSizesSmallIconOne)
{
    ASSERT_EQ(loadIcon(IDI_LARGE_ICON).size(), 2u);
    // The order of the images counts: the 32 image comes before the 16 one.
    EXPECT_EQ(loadIcon(IDI_LARGE_ICON)[0].size, 32);
    EXPECT_EQ(loadIcon(IDI_LARGE_ICON)[1].size, 16);
    ASSERT_EQ(loadIcon(IDI_SMALL_ICON).size(), 1u);
    EXPECT_EQ(loadIcon(IDI_SMALL_ICON)[0].size, 16);
    EXPECT_TRUE(loadIcon(1).empty());
    // Every disc lies inside its image.
    for (uint16_t id : {IDI_LARGE_ICON, IDI_SMALL_ICON})
        for (const IconImage& image : loadIcon(id))
            for (const IconDisc& d : image.discs) {
                // Disc coordinates run from 0.0 to 1.0 across the image whatever its pixel size,
                // so one test serves the 32 and the 16 image. Touching the edge is allowed: centre
                // 0.25 with radius 0.25 reaches 0.0 and passes, radius 0.5 would reach -0.25 and
                // fail.
                EXPECT_GE(d.cx - d.r, 0.0);
                EXPECT_LE(d.cx + d.r, 1.0);
                EXPECT_GE(d.cy - d.r, 0.0);
                EXPECT_LE(d.cy + d.r, 1.0);
            }
}

} // namespace
