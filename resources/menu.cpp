#include "resources/menu.h"

#include "resources/ids.h"

namespace glomeran {

namespace {

MenuEntry item(uint16_t id, const char* text)
{
    return {MenuKind::Command, id, text, false, false, {}};
}

MenuEntry separator()
{
    return {MenuKind::Separator, 0, nullptr, false, false, {}};
}

MenuEntry popup(const char* text, std::vector<MenuEntry> items)
{
    return {MenuKind::Popup, 0, text, false, false, std::move(items)};
}

std::vector<MenuEntry> buildMainMenu()
{
    MenuEntry showXZZ = item(IDM_SHOW_XZZ, "(show4) show xz&Z ON");
    // The view needs a fourth coordinate, which these spheres do not have.
    showXZZ.grayed = true;
    MenuEntry email = item(IDM_EMAIL, "But please eMail to me!");
    email.checked = true;

    return {
        popup("&Tallyon",
              {
                  item(IDM_INITIALIZE, "&Initialize Tallyon (N=2500, CritRad=1.0)"),
                  separator(),
                  item(IDM_THROW_NEW, "&throw new spheres"),
              }),
        popup("&Parameters",
              {
                  item(IDM_SPHERES_39, "39spheres"),
                  item(IDM_SPHERES_312, "&312 spheres"),
                  item(IDM_SPHERES_625, "&625 spheres"),
                  item(IDM_SPHERES_1250, "&1250 spheres"),
                  item(IDM_SPHERES_2500, "&2500 spheres (default)"),
                  item(IDM_SPHERES_5000, "&5000 spheres"),
                  item(IDM_SPHERES_10000, "&10000 spheres"),
                  item(IDM_SPHERES_20000, "&20000 spheres"),
                  item(IDM_SPHERES_40000, "&40000 spheres"),
                  item(IDM_SPHERES_80000, "&80000 spheres"),
                  item(IDM_SPHERES_160000, "16000&0 spheres"),
                  separator(),
                  item(IDM_RADIUS_025, "0.25 * critical radius"),
                  item(IDM_RADIUS_055, "0.55 * critical radius (&very far undercritical)"),
                  item(IDM_RADIUS_070, "0.70 * critical radius (v&ery far undercritical)"),
                  item(IDM_RADIUS_080, "0.80 * critical radius (&far undercritical)"),
                  item(IDM_RADIUS_090, "0.90 * critical radius (&undercritical)"),
                  popup("Around &CriticalPoint",
                        {
                            item(IDM_RADIUS_095, "0.95 * critical radius (&undercritical)"),
                            item(IDM_RADIUS_096, "0.96 * critical radius"),
                            item(IDM_RADIUS_097, "0.97 * critical radius"),
                            item(IDM_RADIUS_098, "0.98 * critical radius"),
                            item(IDM_RADIUS_099, "0.99 * critical radius"),
                            separator(),
                            item(IDM_RADIUS_100, "1.00 * critical radius (&critical)"),
                            separator(),
                            item(IDM_RADIUS_101, "1.01 * critical radius"),
                            item(IDM_RADIUS_102, "1.02 * critical radius"),
                            item(IDM_RADIUS_103, "1.03 * critical radius"),
                            item(IDM_RADIUS_104, "1.04 * critical radius"),
                            item(IDM_RADIUS_105, "1.05 * critical radius (&overcritical)"),
                            separator(),
                        }),
                  item(IDM_RADIUS_110, "1.10 * critical radius (far &overcritical)"),
                  item(IDM_RADIUS_120, "1.20 * critical radius"),
                  item(IDM_RADIUS_200, "2.00 * critical radius"),
                  separator(),
              }),
        popup("&Looping",
              {
                  item(IDM_DRAWLOOPS_1, "Number of DrawLoops = 1"),
                  item(IDM_DRAWLOOPS_2, "Number of DrawLoops = 2"),
                  item(IDM_DRAWLOOPS_3, "Number of DrawLoops = 3"),
                  separator(),
                  item(IDM_THROWLOOP_PREP_2D, "Throwloop Preparation 2D (all OFF but Random, drawloops=1)"),
                  item(IDM_THROWLOOP_PREP_3D, "Throwloop Preparation 3D (all shows OFF but 3D, increasing)"),
                  item(IDM_THROWLOOP_ON, "Throwloop ON (CAREFULL: will NOT stop! Until you kill it.)"),
                  item(IDM_THROWLOOP_OFF, "Throwloop OFF (default)"),
              }),
        popup("&Visualization",
              {
                  item(IDM_INITIALSHOW_ON, "(show1) &initialshow ON (default)"),
                  item(IDM_INITIALSHOW_OFF, "(show1) initialshow OFF"),
                  separator(),
                  item(IDM_CLUSTERWISE_ON, "(show1) show &clusterwise ON (default)"),
                  item(IDM_CLUSTERWISE_OFF, "(show1) show &clusterwise OFF"),
                  separator(),
                  item(IDM_SHOW_XY, "(show2) show x&y (clusterwise) ON"),
                  item(IDM_SHOW_XZ, "(show3) show x&z (clusterwise) ON"),
                  showXZZ,
                  separator(),
                  item(IDM_Z_DECREASING, "(show5) show xy in z order (decreasing z) ON"),
                  item(IDM_Z_INCREASING, "(show6) show xy in z order (increasing z) ON"),
                  item(IDM_EFFECT_3D, "(show6) &3D effect ON (only sense with increasing)"),
                  item(IDM_STOP_AT_HALF_ON, "stop after half of the spheres ON"),
                  item(IDM_STOP_AT_HALF_OFF, "stop after half of the spheres OFF (default)"),
                  separator(),
                  item(IDM_RANDOMLY_ON, "(show7) show &randomly ON"),
                  item(IDM_RANDOMLY_OFF, "(show 7) show &randomly OFF"),
                  separator(),
                  item(IDM_PAUSE_BETWEEN_SHOWS, "5sec &pause between shows"),
                  separator(),
                  item(IDM_BIGGEST_ONLY_ON, "&draw only the biggest cluster ON"),
                  item(IDM_BIGGEST_ONLY_OFF, "&draw only the biggest cluster OFF (default)"),
                  separator(),
                  item(IDM_ALL_SHOWS_OFF, "&all shows OFF"),
              }),
        popup("&Screenspheres",
              {
                  item(IDM_RED_SPANNING_OFF, "red spanningcluster &OFF (default)"),
                  item(IDM_RED_SPANNING_ON, "&red spanningcluster ON (in show1)"),
                  separator(),
                  item(IDM_DRAWN_00625, "&6,25% radius (screen-sphere)"),
                  item(IDM_DRAWN_0125, "&12,5% radius (screen-sphere)"),
                  item(IDM_DRAWN_025, "&25% radius (screen-sphere)"),
                  item(IDM_DRAWN_050, "&50% radius (screen-sphere)"),
                  item(IDM_DRAWN_075, "&75% radius (screen-sphere)"),
                  item(IDM_DRAWN_100, "100% radius (screen-sphere) (&default)"),
                  item(IDM_DRAWN_200, "200% radius (screen-sphere)"),
                  separator(),
                  item(IDM_CIRCLEPEN_ON, "&circlepen ON (default)"),
                  item(IDM_CIRCLEPEN_OFF, "c&irclepen OFF"),
                  separator(),
                  item(IDM_PAUSE_EACH_SPHERE, "&pause after drawing one sphere (show5/6)"),
              }),
        item(IDM_STATUS, "&Status"),
        popup("&Geometry",
              {
                  item(IDM_DRAW_ELLIPSE, "Draw &Ellipse"),
                  item(IDM_DRAW_RECTANGLE, "Draw &Rectangle"),
                  item(IDM_DRAW_ROUNDRECT, "Draw R&ound Rect"),
                  separator(),
                  item(IDM_BACK_TO_TALLYON, "back to Tallyon"),
              }),
        popup("&What is this all about?",
              {
                  item(IDM_INFO, "&Info..."),
              }),
        popup("&Goodbye",
              {
                  item(IDM_EXIT, "&Exit, quit or stop"),
                  separator(),
                  email,
              }),
    };
}

} // namespace

const std::vector<MenuEntry>& loadMenu(uint16_t id)
{
    static const std::vector<MenuEntry> mainMenu = buildMainMenu();
    static const std::vector<MenuEntry> none;
    return id == IDR_MAIN_MENU ? mainMenu : none;
}

} // namespace glomeran
