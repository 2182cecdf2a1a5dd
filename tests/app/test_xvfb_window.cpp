#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_window_process.h"

using namespace glomeran;

// The real program on a real X server (Xvfb), driven with real input events
// (xdotool) and looked at through screenshots (xwd).

namespace {

using namespace std::chrono_literals;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        struct stat st;
        if (stat((dir + "/" + program).c_str(), &st) == 0 && (st.st_mode & S_IXUSR))
            return true;
    }
    return false;
}

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int count(int left, int top, int right, int bottom, const std::function<bool(uint32_t)>& test) const
    {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(width, right); ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

uint32_t card32(const std::string& data, size_t offset)
{
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[offset + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

int shiftOf(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// An XWD dump of a true-colour screen.
bool parseXwd(const std::string& data, Screenshot& shot)
{
    if (data.size() < 100)
        return false;
    const uint32_t headerSize = card32(data, 0);
    const uint32_t format = card32(data, 8);
    const uint32_t width = card32(data, 16);
    const uint32_t height = card32(data, 20);
    const uint32_t byteOrder = card32(data, 28);
    const uint32_t bitsPerPixel = card32(data, 44);
    const uint32_t bytesPerLine = card32(data, 48);
    const uint32_t masks[3] = {card32(data, 56), card32(data, 60), card32(data, 64)};
    const uint32_t colours = card32(data, 76);
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    // 32 or 24 bits per pixel, whatever the depth: rows may be padded beyond.
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    if (format != 2 || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        data.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return false;
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t o = start + static_cast<size_t>(y) * bytesPerLine + x * bytesPerPixel;
            uint32_t v = 0;
            for (uint32_t i = 0; i < bytesPerPixel; ++i) {
                const uint32_t byte = static_cast<unsigned char>(data[o + i]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytesPerPixel - 1 - i));
            }
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c)
                rgb = (rgb << 8) | (((v & masks[c]) >> shiftOf(masks[c])) & 0xffu);
            shot.pixels[static_cast<size_t>(y) * width + x] = rgb;
        }
    return true;
}

constexpr uint32_t WHITE = 0xffffff;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t LIGHT_BLUE = 0xe6e6ff;
constexpr uint32_t LIGHT_GREY = 0xc8c8c8;

struct Box {
    int left, top, right, bottom; // screen pixels, right and bottom excluded
};

class XvfbWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // -displayfd: the server picks a free display number and tells it.
        xvfb_ = spawnProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                              "tcp", "-noreset"},
                             {}, fds[1]);
        close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        struct pollfd p = {fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (poll(&p, 1, 100) > 0) {
                char buffer[32];
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                number.append(buffer, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            const Finished f = finish(xvfb_, 1s);
            GTEST_SKIP() << "Xvfb could not start here: " << f.err.substr(0, 300);
        }
        display_ = ":" + number.substr(0, number.find('\n'));
        env_ = {{"DISPLAY", display_},
                {"QT_QPA_PLATFORM", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"XAUTHORITY", std::nullopt}};
    }

    void TearDown() override
    {
        if (program_.pid > 0) {
            kill(program_.pid, SIGKILL);
            finish(program_, 2s);
        }
        if (xvfb_.pid > 0) {
            kill(xvfb_.pid, SIGTERM);
            finish(xvfb_, 3s);
        }
    }

    std::string tool(const std::vector<std::string>& args, std::chrono::milliseconds timeout = 10s)
    {
        const Finished f = runProgram(args, env_, timeout);
        EXPECT_TRUE(f.exited && f.status == 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << f.err;
        return f.out;
    }

    void xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {"xdotool"};
        all.insert(all.end(), args.begin(), args.end());
        tool(all);
    }

    Screenshot screenshot()
    {
        Screenshot shot;
        const Finished f = runProgram({"xwd", "-root", "-silent"}, env_, 10s);
        EXPECT_TRUE(f.exited && f.status == 0) << f.err;
        EXPECT_TRUE(parseXwd(f.out, shot)) << "xwd output of " << f.out.size() << " bytes";
        return shot;
    }

    // Takes screenshots until one satisfies done, for up to timeout.
    Screenshot waitForScreen(const std::function<bool(const Screenshot&)>& done, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Screenshot shot = screenshot();
        while (!done(shot) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            shot = screenshot();
        }
        return shot;
    }

    void pullBox(const Box& b)
    {
        xdotool({"mousemove", std::to_string(b.left), std::to_string(b.top), "mousedown", "1", "sleep", "0.05",
                 "mousemove", std::to_string((b.left + b.right) / 2), std::to_string((b.top + b.bottom) / 2), "sleep",
                 "0.05", "mousemove", std::to_string(b.right), std::to_string(b.bottom), "sleep", "0.05", "mouseup",
                 "1"});
    }

    // Starts the program, optionally on a terminal, and returns its main window's id.
    std::string startProgram(int terminal = -1)
    {
        program_ = spawnProgram({GLOMERAN_BINARY}, env_, -1, terminal);
        const std::string id =
            tool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "glomeran@example.org"}, 15s);
        return id.substr(0, id.find('\n'));
    }

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };

    Geometry geometryOf(const std::string& window)
    {
        const std::string shell = tool({"xdotool", "getwindowgeometry", "--shell", window});
        const auto field = [&](const std::string& key) {
            const size_t at = shell.find("\n" + key + "=");
            return at == std::string::npos ? 0 : std::stoi(shell.substr(at + key.size() + 2));
        };
        return {field("X"), field("Y"), field("WIDTH"), field("HEIGHT")};
    }

    // Keys one at a time, with time for each menu to open.
    void keys(const std::vector<std::string>& sequence)
    {
        for (const std::string& key : sequence) {
            xdotool({"key", key});
            std::this_thread::sleep_for(150ms);
        }
    }

    Spawned xvfb_;
    Spawned program_;
    std::string display_;
    EnvironmentChanges env_;
};

int countIn(const Screenshot& s, const Box& b, uint32_t colour)
{
    return s.count(b.left, b.top, b.right, b.bottom, [colour](uint32_t c) { return c == colour; });
}

TEST_F(XvfbWindowTest, InitializeFromTheMenuPullABoxWatchARunAndExit)
{
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(tool({"xdotool", "getwindowname", window}),
              "glomeran@example.org (3dim)  https://example.org/glomeran\n");
    const auto [wx, wy, ww, wh] = geometryOf(window);
    ASSERT_GE(ww, 700);
    ASSERT_GE(wh, 500);
    xdotool({"mousemove", std::to_string(wx + ww / 2), std::to_string(wy + wh - 20)});
    xdotool({"windowfocus", "--sync", window});

    // "&Tallyon" -> "&Initialize ...", then "&25% radius (screen-sphere)"
    // so that the view's background shows between the discs. Its menu is
    // reached from its neighbour: Alt+S belongs to "&Status" as well.
    keys({"alt+t", "i"});
    keys({"alt+v", "Right", "2"});
    const Box first{wx + 100, wy + 100, wx + 460, wy + 400};
    pullBox(first);
    Screenshot shot = waitForScreen([&](const Screenshot& s) { return countIn(s, first, LIGHT_BLUE) > 20000; }, 5s);
    EXPECT_GT(countIn(shot, first, LIGHT_BLUE), 20000);
    EXPECT_GT(countIn(shot, first, BLACK), 500) << "the biggest cluster";
    // Nothing of the view outside the box.
    const auto viewColour = [](uint32_t c) { return c == LIGHT_BLUE; };
    EXPECT_EQ(shot.count(wx, wy, wx + ww, first.top, viewColour), 0);
    EXPECT_EQ(shot.count(wx, first.bottom, wx + ww, wy + wh, viewColour), 0);
    EXPECT_EQ(shot.count(wx, wy, first.left, wy + wh, viewColour), 0);
    EXPECT_EQ(shot.count(first.right, wy, wx + ww, wy + wh, viewColour), 0);
    // The client below the box is untouched white.
    EXPECT_EQ(shot.count(wx + 10, first.bottom + 5, wx + ww - 10, wy + wh - 10, [](uint32_t c) { return c != WHITE; }),
              0);

    // A run with the five-second pause before the xy view: the cluster view
    // must reach the screen before the pause, the xy view after it.
    keys({"alt+v", "p"});
    keys({"alt+v", "y"});
    const Box second{wx + 480, wy + 150, wx + ww - 20, wy + 380};
    ASSERT_GT(second.right - second.left, 150);
    const auto released = std::chrono::steady_clock::now();
    pullBox(second);
    shot = waitForScreen([&](const Screenshot& s) { return countIn(s, second, LIGHT_BLUE) > 5000; }, 3s);
    const auto seen = std::chrono::steady_clock::now();
    EXPECT_GT(countIn(shot, second, LIGHT_BLUE), 5000) << "the cluster view did not show before the pause";
    if (seen - released < 4s) {
        EXPECT_EQ(countIn(shot, second, LIGHT_GREY), 0) << "the xy view came too early";
    }
    shot = waitForScreen([&](const Screenshot& s) { return countIn(s, second, LIGHT_GREY) > 5000; }, 10s);
    EXPECT_GT(countIn(shot, second, LIGHT_GREY), 5000) << "the xy view after the pause";
    EXPECT_EQ(countIn(shot, second, LIGHT_BLUE), 0);
    // The first box kept its picture.
    EXPECT_GT(countIn(shot, first, LIGHT_BLUE), 20000);

    // "&Goodbye" -> "&Exit, quit or stop": status 0. Alt+G would open
    // "&Geometry", which has the same mnemonic.
    keys({"alt+w", "Right", "e"});
    const Finished f = finish(program_, 5s);
    EXPECT_TRUE(f.exited) << "still running after Exit";
    EXPECT_EQ(f.status, 0) << f.err;
}

// Desktops match the running window to its desktop entry by the window's
// X11 class.
TEST_F(XvfbWindowTest, TheWindowsClassIsTheDesktopEntrysStartupWMClass)
{
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty());
    std::ifstream entry(GLOMERAN_DESKTOP_ENTRY);
    std::string wmClass;
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("StartupWMClass=", 0) == 0)
            wmClass = line.substr(std::string("StartupWMClass=").size());
    ASSERT_FALSE(wmClass.empty()) << GLOMERAN_DESKTOP_ENTRY;
    const std::string found = tool({"xdotool", "search", "--class", "^" + wmClass + "$"});
    EXPECT_NE(("\n" + found).find("\n" + window + "\n"), std::string::npos)
        << "no window of class " << wmClass << " among: " << found;
}

// Another program destroys the window (as xdotool windowclose does, with
// XDestroyWindow): the program ends as after a close request, quietly.
TEST_F(XvfbWindowTest, AWindowDestroyedByAnotherProgramEndsTheProgramWithStatusZero)
{
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty());
    // With spheres thrown and a picture drawn, so that there is something to end.
    xdotool({"windowfocus", "--sync", window});
    keys({"alt+t", "i"});
    const Geometry at = geometryOf(window);
    const Box box{at.x + 100, at.y + 100, at.x + 300, at.y + 250};
    pullBox(box);
    waitForScreen([&](const Screenshot& s) { return countIn(s, box, BLACK) > 500; }, 5s);
    xdotool({"windowclose", window});
    const Finished f = finish(program_, 5s);
    EXPECT_TRUE(f.exited) << "still running without its window";
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err.find("rror"), std::string::npos) << f.err;
}

// The X server takes any size up to 32767 from any client; the window goes
// back to the screen's size at once and still draws.
TEST_F(XvfbWindowTest, AWindowResizedFarBeyondTheScreenComesBackToItsSize)
{
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty());
    xdotool({"windowsize", window, "32767", "32767"});
    Geometry at;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    do {
        std::this_thread::sleep_for(100ms);
        at = geometryOf(window);
    } while ((at.width > 1024 || at.height > 768) && std::chrono::steady_clock::now() < deadline);
    EXPECT_LE(at.width, 1024);
    EXPECT_LE(at.height, 768);
    EXPECT_GE(at.width, 1000) << "no larger than the screen, but not smaller either";

    xdotool({"windowfocus", "--sync", window});
    keys({"alt+t", "i"});
    const Box box{at.x + 100, at.y + 100, at.x + 400, at.y + 350};
    pullBox(box);
    const Screenshot shot = waitForScreen([&](const Screenshot& s) { return countIn(s, box, BLACK) > 500; }, 5s);
    EXPECT_GT(countIn(shot, box, BLACK), 500);
    keys({"alt+w", "Right", "e"});
    const Finished f = finish(program_, 5s);
    EXPECT_TRUE(f.exited && f.status == 0) << f.err;
}

// The throw loop runs until a key is pressed in the terminal that started
// the program; then the window answers again and the terminal is as before.
TEST_F(XvfbWindowTest, ThrowLoopEndsWithAKeyInTheStartingTerminal)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string window = startProgram(slave);
    close(slave);
    ASSERT_FALSE(window.empty());
    xdotool({"windowfocus", "--sync", window});
    const Geometry at = geometryOf(window);
    const int wx = at.x;
    const int wy = at.y;

    keys({"alt+t", "i"});
    // "Throwloop ON (...)" has no mnemonic: the sixth item of "&Looping".
    keys({"alt+l", "Down", "Down", "Down", "Down", "Down", "Return"});
    const Box box{wx + 100, wy + 100, wx + 400, wy + 350};
    pullBox(box);
    // Every pass throws new spheres, so the picture keeps changing.
    Screenshot before = waitForScreen([&](const Screenshot& s) { return countIn(s, box, BLACK) > 500; }, 5s);
    bool changed = false;
    for (int i = 0; i < 20 && !changed; ++i) {
        std::this_thread::sleep_for(100ms);
        const Screenshot now = screenshot();
        changed = countIn(now, box, BLACK) > 500 && now.pixels != before.pixels;
    }
    EXPECT_TRUE(changed) << "the throw loop does not seem to run";

    ASSERT_EQ(write(master, "q", 1), 1);
    std::this_thread::sleep_for(500ms);
    // The run is over: the menu works again.
    xdotool({"windowfocus", "--sync", window});
    keys({"alt+w", "Right", "e"});
    const Finished f = finish(program_, 10s);
    EXPECT_TRUE(f.exited) << "the key did not end the throw loop";
    EXPECT_EQ(f.status, 0) << f.err;
    struct termios settings;
    ASSERT_EQ(tcgetattr(master, &settings), 0);
    EXPECT_TRUE((settings.c_lflag & ICANON) && (settings.c_lflag & ECHO)) << "terminal left in single-key mode";
    close(master);
}

} // namespace
