#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/menu.h"

namespace glomeran {

// The main menu as the user must see it, written out independently of the
// resource so that a changed text, id or order shows.
struct ExpectedEntry {
    MenuKind kind;
    uint16_t id;
    std::string text;
    bool grayed;
    bool checked;
    std::vector<ExpectedEntry> items;
};

inline ExpectedEntry cmd(uint16_t id, std::string text, bool grayed = false, bool checked = false)
{
    return {MenuKind::Command, id, std::move(text), grayed, checked, {}};
}

inline ExpectedEntry sep()
{
    return {MenuKind::Separator, 0, "", false, false, {}};
}

inline ExpectedEntry pop(std::string text, std::vector<ExpectedEntry> items)
{
    return {MenuKind::Popup, 0, std::move(text), false, false, std::move(items)};
}

inline std::vector<ExpectedEntry> expectedMainMenu()
{
    return {
        pop("&Tallyon",
            {cmd(32771, "&Initialize Tallyon (N=2500, CritRad=1.0)"), sep(), cmd(32784, "&throw new spheres")}),
        pop("&Parameters",
            {cmd(32837, "39spheres"),
             cmd(32799, "&312 spheres"),
             cmd(32795, "&625 spheres"),
             cmd(32775, "&1250 spheres"),
             cmd(32777, "&2500 spheres (default)"),
             cmd(32776, "&5000 spheres"),
             cmd(32783, "&10000 spheres"),
             cmd(32789, "&20000 spheres"),
             cmd(32818, "&40000 spheres"),
             cmd(32819, "&80000 spheres"),
             cmd(32820, "16000&0 spheres"),
             sep(),
             cmd(32792, "0.25 * critical radius"),
             cmd(32807, "0.55 * critical radius (&very far undercritical)"),
             cmd(32785, "0.70 * critical radius (v&ery far undercritical)"),
             cmd(32781, "0.80 * critical radius (&far undercritical)"),
             cmd(32778, "0.90 * critical radius (&undercritical)"),
             pop("Around &CriticalPoint",
                 {cmd(32831, "0.95 * critical radius (&undercritical)"), cmd(32824, "0.96 * critical radius"),
                  cmd(32825, "0.97 * critical radius"), cmd(32826, "0.98 * critical radius"),
                  cmd(32823, "0.99 * critical radius"), sep(), cmd(32779, "1.00 * critical radius (&critical)"), sep(),
                  cmd(32827, "1.01 * critical radius"), cmd(32828, "1.02 * critical radius"),
                  cmd(32829, "1.03 * critical radius"), cmd(32830, "1.04 * critical radius"),
                  cmd(32780, "1.05 * critical radius (&overcritical)"), sep()}),
             cmd(32782, "1.10 * critical radius (far &overcritical)"),
             cmd(32810, "1.20 * critical radius"),
             cmd(32791, "2.00 * critical radius"),
             sep()}),
        pop("&Looping", {cmd(32841, "Number of DrawLoops = 1"), cmd(32842, "Number of DrawLoops = 2"),
                         cmd(32843, "Number of DrawLoops = 3"), sep(),
                         cmd(32847, "Throwloop Preparation 2D (all OFF but Random, drawloops=1)"),
                         cmd(32846, "Throwloop Preparation 3D (all shows OFF but 3D, increasing)"),
                         cmd(32844, "Throwloop ON (CAREFULL: will NOT stop! Until you kill it.)"),
                         cmd(32845, "Throwloop OFF (default)")}),
        pop("&Visualization", {cmd(32838, "(show1) &initialshow ON (default)"),
                               cmd(32839, "(show1) initialshow OFF"),
                               sep(),
                               cmd(32787, "(show1) show &clusterwise ON (default)"),
                               cmd(32788, "(show1) show &clusterwise OFF"),
                               sep(),
                               cmd(32797, "(show2) show x&y (clusterwise) ON"),
                               cmd(32793, "(show3) show x&z (clusterwise) ON"),
                               cmd(32794, "(show4) show xz&Z ON", true),
                               sep(),
                               cmd(32817, "(show5) show xy in z order (decreasing z) ON"),
                               cmd(32814, "(show6) show xy in z order (increasing z) ON"),
                               cmd(32816, "(show6) &3D effect ON (only sense with increasing)"),
                               cmd(32821, "stop after half of the spheres ON"),
                               cmd(32822, "stop after half of the spheres OFF (default)"),
                               sep(),
                               cmd(32786, "(show7) show &randomly ON"),
                               cmd(32790, "(show 7) show &randomly OFF"),
                               sep(),
                               cmd(32811, "5sec &pause between shows"),
                               sep(),
                               cmd(32848, "&draw only the biggest cluster ON"),
                               cmd(32849, "&draw only the biggest cluster OFF (default)"),
                               sep(),
                               cmd(32809, "&all shows OFF")}),
        pop("&Screenspheres",
            {cmd(32834, "red spanningcluster &OFF (default)"), cmd(32835, "&red spanningcluster ON (in show1)"), sep(),
             cmd(32804, "&6,25% radius (screen-sphere)"), cmd(32803, "&12,5% radius (screen-sphere)"),
             cmd(32802, "&25% radius (screen-sphere)"), cmd(32798, "&50% radius (screen-sphere)"),
             cmd(32808, "&75% radius (screen-sphere)"), cmd(32806, "100% radius (screen-sphere) (&default)"),
             cmd(32801, "200% radius (screen-sphere)"), sep(), cmd(32796, "&circlepen ON (default)"),
             cmd(32805, "c&irclepen OFF"), sep(), cmd(32815, "&pause after drawing one sphere (show5/6)")}),
        cmd(32832, "&Status"),
        pop("&Geometry", {cmd(32772, "Draw &Ellipse"), cmd(32773, "Draw &Rectangle"), cmd(32774, "Draw R&ound Rect"),
                          sep(), cmd(32836, "back to Tallyon")}),
        pop("&What is this all about?", {cmd(104, "&Info...")}),
        pop("&Goodbye", {cmd(105, "&Exit, quit or stop"), sep(), cmd(32812, "But please eMail to me!", false, true)}),
    };
}

} // namespace glomeran
