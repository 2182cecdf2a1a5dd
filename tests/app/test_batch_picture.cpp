#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/random.h"
#include "model/sphere.h"
#include "platform/image_surface.h"
#include "support/child.h"
#include "resources/ids.h"
#include "viewer/viewer.h"

namespace {

using ToolRun = ProgramRun;

ToolRun runTool(const std::vector<std::string>& args)
{
    return runProgram(GLOMERAN_BATCH_BINARY, args);
}

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

class BatchPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/glomeran-batch-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        chmod(dir.c_str(), 0700);
        for (const std::string& name : entries(dir)) {
            const std::string path = dir + "/" + name;
            chmod(path.c_str(), 0700);
            for (const std::string& inner : entries(path))
                std::remove((path + "/" + inner).c_str());
            rmdir(path.c_str());
            std::remove(path.c_str());
        }
        rmdir(dir.c_str());
    }

    // The viewer after "Initialize" and the given commands, with a box of
    // w x h pulled at (0, 0), painted into a white image.
    static QImage viewerPicture(std::initializer_list<uint16_t> commands, int32_t w, int32_t h)
    {
        // As the entry point leaves the spheres before the first command.
        resetCentres(SphereArray, 0, MAX_SPHERES, 3);
        Viewer viewer;
        applyCommand(viewer, IDM_INITIALIZE);
        for (uint16_t id : commands)
            applyCommand(viewer, id);
        viewer.selection.box = Rect{0, 0, w, h};
        viewer.selection.clusterViewRequested = 1;
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        ImageSurface surface(image);
        paint(viewer, surface, RunEnvironment{});
        return image;
    }

    static QImage load(const std::string& path)
    {
        QImage image;
        EXPECT_TRUE(image.load(QString::fromStdString(path), "PNG")) << path;
        return image.convertToFormat(QImage::Format_RGB32);
    }

    std::string dir;
};

TEST_F(BatchPicture, DefaultPictureIsTheViewersAfterInitialize)
{
    const std::string path = dir + "/initialized.png";
    const ToolRun run = runTool({"--picture", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"initialized.png"});
    const QImage picture = load(path);
    EXPECT_EQ(picture.width(), 600);
    EXPECT_EQ(picture.height(), 600);
    EXPECT_TRUE(picture == viewerPicture({}, 600, 600));
    EXPECT_FALSE(picture == viewerPicture({IDM_CIRCLEPEN_OFF}, 600, 600));
}

TEST_F(BatchPicture, ViewsAndSettingsAsInTheViewer)
{
    const std::string path = dir + "/views.png";
    const ToolRun run = runTool({"--spheres", "625", "--radius-factor", "0.9", "--views", "show7,show2,show1,initialshow",
                                 "--red-spanning", "--no-circle-pen", "--draw-radius", "0.5", "--box", "320x240"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without --picture nothing is drawn or written.
    EXPECT_TRUE(entries(dir).empty());

    const ToolRun drawn = runTool({"--spheres", "625", "--radius-factor", "0.9", "--views", "show7,show2,show1,initialshow",
                                   "--red-spanning", "--no-circle-pen", "--draw-radius", "0.5", "--box", "320x240",
                                   "--picture", path});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    // The same rows as without the picture, but for the time of the count.
    EXPECT_EQ(drawn.out, run.out.substr(0, run.out.rfind('\t')) + drawn.out.substr(drawn.out.rfind('\t')));
    const QImage expected = viewerPicture({IDM_SPHERES_625, IDM_RADIUS_090, IDM_SHOW_XY, IDM_RANDOMLY_ON,
                                           IDM_RED_SPANNING_ON, IDM_CIRCLEPEN_OFF, IDM_DRAWN_050},
                                          320, 240);
    EXPECT_TRUE(load(path) == expected);
}

TEST_F(BatchPicture, DepthViewsAsInTheViewer)
{
    const std::string path = dir + "/depth.png";
    const ToolRun run = runTool({"--spheres", "1250", "--views", "show5,initialshow,show1", "--effect3d", "--stop-at-half",
                                 "--biggest-only", "--box", "250x300", "--picture", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage expected = viewerPicture(
        {IDM_SPHERES_1250, IDM_Z_DECREASING, IDM_EFFECT_3D, IDM_STOP_AT_HALF_ON, IDM_BIGGEST_ONLY_ON}, 250, 300);
    EXPECT_TRUE(load(path) == expected);
}

TEST_F(BatchPicture, ViewOrderOfTheListDoesNotMatter)
{
    const std::string a = dir + "/a.png";
    const std::string b = dir + "/b.png";
    ASSERT_EQ(runTool({"--spheres", "312", "--views", "show3,show1,show4", "--box", "90x60", "--picture", a}).exitCode, 0);
    ASSERT_EQ(runTool({"--spheres", "312", "--views", "show4,show3,show1", "--box", "90x60", "--picture", b}).exitCode, 0);
    EXPECT_TRUE(load(a) == load(b));
    // The last view drawn is show4 in both, not show1.
    ASSERT_EQ(runTool({"--spheres", "312", "--views", "show4", "--box", "90x60", "--picture", b}).exitCode, 0);
    EXPECT_TRUE(load(a) == load(b));
    ASSERT_EQ(runTool({"--views", "initialshow", "--box", "90x60", "--picture", b}).exitCode, 0);
    EXPECT_TRUE(load(b) == viewerPicture({IDM_CLUSTERWISE_OFF}, 90, 60));
}

TEST_F(BatchPicture, ReplacesAnExistingFile)
{
    const std::string path = dir + "/old.png";
    std::ofstream(path) << "not a picture";
    ASSERT_EQ(runTool({"--spheres", "39", "--box", "40x30", "--picture", path}).exitCode, 0);
    EXPECT_EQ(load(path).size(), QSize(40, 30));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"old.png"});
}

TEST_F(BatchPicture, BadTargetsAreRejectedBeforeCounting)
{
    mkdir((dir + "/sub.png").c_str(), 0700);
    mkdir((dir + "/locked").c_str(), 0500);
    std::vector<std::vector<std::string>> cases = {
        {"--picture", dir + "/missing/a.png"},
        {"--picture", dir + "/sub.png"},
        {"--picture", dir + "/a.jpg"},
        {"--picture", dir + "/a.png", "--box", "0x10"},
        {"--picture", dir + "/a.png", "--box", "10001x10"},
        {"--picture", dir + "/a.png", "--views", "show1,shw2"},
        {"--picture", dir + "/a.png", "--draw-radius", "-1"},
        // Not writable even for root, whatever access() says.
        {"--picture", "/proc/glomeran-batch-test.png"},
    };
    // A directory without write permission stops only a user who is not root.
    if (geteuid() != 0)
        cases.push_back({"--picture", dir + "/locked/a.png"});
    for (const auto& args : cases) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
        EXPECT_EQ(run.err.rfind("glomeran-batch: ", 0), 0u) << run.err;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    EXPECT_EQ(entries(dir + "/locked").size(), 0u);
    EXPECT_EQ(entries(dir + "/sub.png").size(), 0u);
    std::vector<std::string> left = entries(dir);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"locked", "sub.png"}));
}

} // namespace
