#include <gtest/gtest.h>

#include <string>

#include "test_window_process.h"

using namespace glomeran;

namespace {

// Without a display the program explains itself in one line instead of
// letting Qt abort.
TEST(WindowStart, WithoutADisplayOneClearLineAndAFailureStatus)
{
    struct Case {
        EnvironmentChanges env;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}},
         "DISPLAY is not set"},
        {{{"DISPLAY", ":65002"}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}},
         "cannot open the display \":65002\""},
        {{{"DISPLAY", ":65003"}, {"QT_QPA_PLATFORM", "xcb"}}, "cannot open the display \":65003\""},
    };
    for (const Case& c : cases) {
        const Finished f = runProgram({GLOMERAN_BINARY}, c.env);
        ASSERT_TRUE(f.exited) << c.mentions;
        EXPECT_NE(f.status, 0) << c.mentions;
        EXPECT_GT(f.status, 0) << "an exit, not a crash: " << f.err;
        EXPECT_EQ(f.out, "");
        ASSERT_FALSE(f.err.empty());
        EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << f.err;
        EXPECT_NE(f.err.find(c.mentions), std::string::npos) << f.err;
        EXPECT_NE(f.err.find(std::string("xvfb-run ") + GLOMERAN_BINARY), std::string::npos) << f.err;
    }
}

} // namespace
