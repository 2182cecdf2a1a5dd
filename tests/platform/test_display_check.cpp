#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/display_check.h"

using namespace glomeran;

namespace {

struct Case {
    std::map<std::string, std::string> environment;
    std::vector<std::string> openable; // X displays that accept a connection
    bool ok;
    std::string mentions; // part of the message when not ok
};

TEST(DisplayCheck, ProblemOnlyWhereNoWindowCanBeShown)
{
    const std::vector<Case> cases = {
        {{{"DISPLAY", ":0"}}, {":0"}, true, ""},
        {{}, {}, false, "DISPLAY is not set"},
        {{{"DISPLAY", ""}}, {}, false, "DISPLAY is not set"},
        {{{"DISPLAY", ":7"}}, {":0"}, false, "cannot open the display \":7\""},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true, ""},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true, ""},
        {{{"QT_QPA_PLATFORM", "xcb"}}, {}, false, "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":3"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         {},
         false,
         "cannot open the display"},
        {{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":3"}}, {":3"}, true, ""},
        {{{"QT_QPA_PLATFORM", "wayland"}}, {}, false, "WAYLAND_DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}}, {}, true, ""},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, {}, true, ""},
    };
    for (const Case& c : cases) {
        const auto env = [&c](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        const auto probe = [&c](const std::string& name) {
            for (const std::string& o : c.openable)
                if (o == name)
                    return true;
            return false;
        };
        const std::string problem = displayProblem("build/app/glomeran", env, probe);
        std::string where;
        for (const auto& [k, v] : c.environment)
            where += k + "=" + v + " ";
        if (c.ok) {
            EXPECT_EQ(problem, "") << where;
        } else {
            EXPECT_NE(problem.find(c.mentions), std::string::npos) << where << ": " << problem;
            EXPECT_NE(problem.find("xvfb-run build/app/glomeran"), std::string::npos) << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
        }
    }
}

TEST(DisplayCheck, RealProbeRefusesADisplayThatDoesNotExist)
{
    EXPECT_FALSE(canOpenXDisplay(":65001"));
    EXPECT_FALSE(canOpenXDisplay("no-such-display-name"));
}

} // namespace
