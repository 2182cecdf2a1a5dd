/*
 * Runs the batch program as a child process with --picture and checks its exit code, its output,
 * the PNG it writes and the directory around it. No reference pictures are stored: viewerPicture
 * paints the expected one inside the test process with the viewer's own commands, and load reads
 * the program's file into the same pixel format for comparison. The fixture gives a test its own
 * scratch directory, so a listing shows what a run left there. Status 2 stands for a target
 * refused before counting, status 1 for a write that failed after it.
 */
#include <gtest/gtest.h>

#include "batch_tables.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "clusters/model_context.h"
#include "model/random.h"
#include "model/sphere.h"
#include "platform/image_surface.h"
#include "resources/ids.h"
#include "support/child.h"
#include "support/scratch_dir.h"
#include "viewer/viewer.h"

using namespace glomeran;

namespace {

using ToolRun = ProgramRun;

ToolRun runTool(const std::vector<std::string>& args)
{
    return runProgram(GLOMERAN_BATCH_BINARY, args);
}

class BatchPicture : public ::testing::Test {
protected:
    // The viewer after "Initialize" and the given commands, with a box of
    // w x h pulled at (0, 0), painted into a white image.
    static QImage viewerPicture(std::initializer_list<uint16_t> commands, int32_t w, int32_t h)
    {
        // As the entry point leaves the spheres before the first command.
        ModelStorage storage;
        const ModelContext model = storage.context();
        Viewer viewer;
        applyCommand(viewer, model, IDM_INITIALIZE);
        for (uint16_t id : commands)
            applyCommand(viewer, model, id);
        // No window is here to set a selection, so the box and the request are filled in by hand.
        // The box covers the whole image.
        viewer.selection.box = Rect{0, 0, w, h};
        viewer.selection.clusterViewRequested = 1;
        QImage image(w, h, QImage::Format_RGB32);
        // QImage leaves new pixels uninitialised, so without the fill the comparison would depend
        // on chance wherever paint draws nothing.
        image.fill(Qt::white);
        ImageSurface surface(image);
        paint(viewer, model, surface, RunEnvironment{});
        return image;
    }

    static QImage load(const std::string& path)
    {
        // Read as bytes: the name need not be UTF-8.
        const std::string data = fileContent(path);
        QImage image;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns an
        // image. After a failure a null image goes back to the caller.
        EXPECT_TRUE(
            image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), "PNG"))
            << path;
        // The equality of QImage also looks at the format, so this has to be the one viewerPicture
        // paints in.
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // Members are initialised in the order they are declared, so scratch must stand before dir,
    // which copies its path.
    ScratchDirectory scratch;
    const std::string dir = scratch.path;
};

TEST_F(BatchPicture, DefaultPictureIsTheViewersAfterInitialize)
{
    const std::string path = dir + "/initialized.png";
    const ToolRun run = runTool({"--picture", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"initialized.png"});
    const QImage picture = load(path);
    EXPECT_EQ(picture.width(), 600);
    EXPECT_EQ(picture.height(), 600);
    EXPECT_TRUE(picture == viewerPicture({}, 600, 600));
    // A counter-check: one setting changed must give another picture, otherwise the equality above
    // would prove little.
    EXPECT_FALSE(picture == viewerPicture({IDM_CIRCLEPEN_OFF}, 600, 600));
}

TEST_F(BatchPicture, ViewsAndSettingsAsInTheViewer)
{
    const std::string path = dir + "/views.png";
    const ToolRun run =
        runTool({"--spheres", "625", "--radius-factor", "0.9", "--views", "show7,show2,show1,initialshow",
                 "--red-spanning", "--no-circle-pen", "--draw-radius", "0.5", "--box", "320x240"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without --picture nothing is drawn or written.
    EXPECT_TRUE(directoryEntries(dir).empty());

    const ToolRun drawn =
        runTool({"--spheres", "625", "--radius-factor", "0.9", "--views", "show7,show2,show1,initialshow",
                 "--red-spanning", "--no-circle-pen", "--draw-radius", "0.5", "--box", "320x240", "--picture", path});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    // The same rows as without the picture, but for the times.
    EXPECT_EQ(withoutTimings(drawn.out), withoutTimings(run.out));
    // One paint stands for the four listed views, since the file holds a single picture. Unlike
    // the square default, this box would reveal swapped sides.
    const QImage expected = viewerPicture({IDM_SPHERES_625, IDM_RADIUS_090, IDM_SHOW_XY, IDM_RANDOMLY_ON,
                                           IDM_RED_SPANNING_ON, IDM_CIRCLEPEN_OFF, IDM_DRAWN_050},
                                          320, 240);
    EXPECT_TRUE(load(path) == expected);
}

TEST_F(BatchPicture, DepthViewsAsInTheViewer)
{
    const std::string path = dir + "/depth.png";
    const ToolRun run = runTool({"--spheres", "1250", "--views", "show5,initialshow,show1", "--effect3d",
                                 "--stop-at-half", "--biggest-only", "--box", "250x300", "--picture", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage expected = viewerPicture(
        {IDM_SPHERES_1250, IDM_Z_DECREASING, IDM_EFFECT_3D, IDM_STOP_AT_HALF_ON, IDM_BIGGEST_ONLY_ON}, 250, 300);
    EXPECT_TRUE(load(path) == expected);
}

TEST_F(BatchPicture, ViewOrderOfTheListDoesNotMatter)
{
    // show4 stands last in one list and first in the other, and the pictures still have to agree.
    const std::string a = dir + "/a.png";
    const std::string b = dir + "/b.png";
    ASSERT_EQ(runTool({"--spheres", "312", "--views", "show3,show1,show4", "--box", "90x60", "--picture", a}).exitCode,
              0);
    ASSERT_EQ(runTool({"--spheres", "312", "--views", "show4,show3,show1", "--box", "90x60", "--picture", b}).exitCode,
              0);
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
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the program starts.
    std::ofstream(path) << "not a picture";
    ASSERT_EQ(runTool({"--spheres", "39", "--box", "40x30", "--picture", path}).exitCode, 0);
    EXPECT_EQ(load(path).size(), QSize(40, 30));
    EXPECT_EQ(directoryEntries(dir), std::vector<std::string>{"old.png"});
}

TEST_F(BatchPicture, BadTargetsAreRejectedBeforeCounting)
{
    mkdir((dir + "/sub.png").c_str(), 0700);
    mkdir((dir + "/locked").c_str(), 0500);
    // Every case starts with --picture and its target, so args[1] below names the target in a
    // failure message. The two box sizes lie below and above what is accepted.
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
        // ASSERT matters: on an empty string find gives npos and size() - 1 wraps round to the
        // same value, so the check below would pass. With text it holds only if the first line
        // feed is the last character, that is, for exactly one line.
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    EXPECT_EQ(directoryEntries(dir + "/locked").size(), 0u);
    EXPECT_EQ(directoryEntries(dir + "/sub.png").size(), 0u);
    std::vector<std::string> left = directoryEntries(dir);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"locked", "sub.png"}));
}

TEST_F(BatchPicture, LinksSpecialFilesAndUnwritableTargetsAreRefusedBeforeCounting)
{
    // Opens the directory to the user becomeAnotherUser switches to, so that the read-only case is
    // refused for the file's own mode and not for the way to it.
    chmod(dir.c_str(), 0755);
    writeFile(dir + "/victim.conf", "victim");
    writeFile(dir + "/read-only.png", "old");
    chmod((dir + "/read-only.png").c_str(), 0444);
    symlink("victim.conf", (dir + "/to-file.png").c_str());
    symlink("nowhere.png", (dir + "/dangling.png").c_str());
    symlink("missing", (dir + "/into-missing").c_str());
    mkfifo((dir + "/fifo.png").c_str(), 0644);
    mkdir((dir + "/dir.png").c_str(), 0755);
    mkdir((dir + "/d\xfe").c_str(), 0755);
    const bool device = mknod((dir + "/null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const std::vector<std::string> before = directoryEntries(dir);

    // problem is the message after the program's name and the option. asAnotherUser is set where
    // the file's mode would not stop root.
    struct Case {
        std::string path;
        std::string problem;
        bool asAnotherUser;
    };
    const std::string longName = std::string(300, 'n') + ".png";
    std::vector<Case> cases = {
        {dir + "/to-file.png", "'" + dir + "/to-file.png' is a symbolic link", false},
        {dir + "/dangling.png", "'" + dir + "/dangling.png' is a symbolic link", false},
        {dir + "/into-missing/a.png", "the directory '" + dir + "/into-missing' does not exist", false},
        {dir + "/fifo.png", "'" + dir + "/fifo.png' is not a regular file", false},
        {dir + "/dir.png", "'" + dir + "/dir.png' is a directory", false},
        {dir + "/" + longName, "cannot write '" + dir + "/" + longName + "': File name too long", false},
        {dir + "/read-only.png", "cannot write '" + dir + "/read-only.png': Permission denied", true},
        // Another directory than d\xfe, which one replacement character
        // would make the same.
        {dir + "/d\xff/a.png", "the directory '" + dir + "/d?' does not exist", false},
        {dir + "/no\n\x1b[2J/a.png", "the directory '" + dir + "/no??[2J' does not exist", false},
    };
    if (device)
        cases.push_back({dir + "/null.png", "'" + dir + "/null.png' is not a regular file", false});
    for (const Case& c : cases) {
        // The callback runs in the child before the program starts. _exit ends that child without
        // the exit handlers and buffers it inherited from the test, and 99 means that the user
        // could not be changed, which skips the case.
        const ToolRun run = runProgram(GLOMERAN_BATCH_BINARY, {"--picture", c.path}, [&c, this] {
            if (c.asAnotherUser && !becomeAnotherUser({GLOMERAN_BATCH_BINARY, dir}))
                _exit(99);
        });
        if (run.exitCode == 99)
            continue;
        EXPECT_EQ(run.exitCode, 2) << c.problem;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "glomeran-batch: --picture: " + c.problem + "\n");
    }
    EXPECT_EQ(directoryEntries(dir), before);
    EXPECT_EQ(fileContent(dir + "/victim.conf"), "victim");
    EXPECT_EQ(fileContent(dir + "/read-only.png"), "old");
    // The listing compares names only, so the types are looked at as well; lstat describes the
    // entry itself and does not follow a link.
    struct stat st;
    EXPECT_TRUE(lstat((dir + "/fifo.png").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(!device || (lstat((dir + "/null.png").c_str(), &st) == 0 && S_ISCHR(st.st_mode)));
}

TEST_F(BatchPicture, NamesThatAreNoUtf8AreKeptAsTheirBytes)
{
    mkdir((dir + "/d\xff").c_str(), 0700);
    // The first two names differ in one byte that is not valid UTF-8. Decoded and encoded again,
    // both would carry the same replacement character and the second run would overwrite the
    // first.
    const std::string paths[] = {dir + "/p\xff.png", dir + "/p\xfe.png", dir + "/d\xff/a.png"};
    for (const std::string& path : paths) {
        const ToolRun run = runTool({"--spheres", "39", "--box", "40x30", "--picture", path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(directoryEntries(dir), (std::vector<std::string>{"d\xff", "p\xfe.png", "p\xff.png"}));
    EXPECT_EQ(directoryEntries(dir + "/d\xff"), std::vector<std::string>{"a.png"});
    for (const std::string& path : paths)
        EXPECT_EQ(load(path).size(), QSize(40, 30));
}

TEST_F(BatchPicture, AReplacedPictureIsANewFileWithTheOldMode)
{
    // 04755 has the set-user-ID bit, which a copy of the permission bits 0777 alone would lose.
    std::vector<mode_t> modes = {0640, 04755};
    // Root may replace a file that its mode forbids writing.
    if (geteuid() == 0)
        modes.push_back(0444);
    for (const mode_t mode : modes) {
        const std::string path = dir + "/old.png";
        writeFile(path, "old");
        chmod(path.c_str(), mode);
        // link fails if the name exists, so the one from the round before has to go first; in the
        // first round there is nothing to remove.
        std::remove((dir + "/other").c_str());
        // A second name for the same file: writing in place would change its content too, so 'old'
        // below proves that the picture was put in a new file.
        link(path.c_str(), (dir + "/other").c_str());
        ASSERT_EQ(runTool({"--spheres", "39", "--box", "40x30", "--picture", path}).exitCode, 0);
        EXPECT_EQ(load(path).size(), QSize(40, 30));
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(fileContent(dir + "/other"), "old");
    }
}

TEST_F(BatchPicture, AsRootAReplacedPictureKeepsItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file another owner";
    const std::string path = dir + "/theirs.png";
    writeFile(path, "old");
    // Neither id is root's, so a file newly created by root would fail the checks below unless its
    // owner was set.
    chown(path.c_str(), 65534, 65534);
    chmod(path.c_str(), 0604);
    ASSERT_EQ(runTool({"--spheres", "39", "--box", "40x30", "--picture", path}).exitCode, 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(load(path).size(), QSize(40, 30));
}

// The rows of a run are out before the picture is written; a failed write
// ends it with status 1 and its cause, the old picture as it was.
void expectFailedPicture(const ToolRun& run, const std::string& path, const std::string& cause)
{
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.substr(0, 5), "pass\t");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
    EXPECT_EQ(run.err, "glomeran-batch: cannot write '" + path + "': " + cause + "\n");
}

TEST_F(BatchPicture, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheOldPicture)
{
    const std::string path = dir + "/old.png";
    for (const bool replacing : {false, true}) {
        if (replacing)
            writeFile(path, "old");
        // The picture of 600x600 is some 40 KB.
        const ToolRun run = runProgram(GLOMERAN_BATCH_BINARY, {"--picture", path}, [] {
            // The default action of SIGXFSZ would kill the program. An ignored signal stays
            // ignored in a program started afterwards, so the write returns the error expected
            // below. The limit is inherited too, and 8192 bytes end well inside the picture.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        expectFailedPicture(run, path, "File too large");
        EXPECT_EQ(directoryEntries(dir), replacing ? std::vector<std::string>{"old.png"} : std::vector<std::string>{});
        EXPECT_EQ(fileContent(path), replacing ? "old" : "");
    }
}

TEST_F(BatchPicture, AFullDiskFailsTheWriteAndKeepsTheOldPicture)
{
    // The mount point lies inside the scratch directory. As a local, disk is destroyed before the
    // fixture's scratch.
    SmallFileSystem disk(dir + "/disk");
    if (!disk.mounted)
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string path = disk.path + "/run.png";
    // The small picture has to be written while there is room; the filler of 1 MiB then takes what
    // is left.
    ASSERT_EQ(runTool({"--spheres", "39", "--box", "20x20", "--picture", path}).exitCode, 0);
    const std::string old = fileContent(path);
    ASSERT_GT(old.size(), 0u);
    writeFile(disk.path + "/filler", std::string(1 << 20, 'x'));
    expectFailedPicture(runTool({"--picture", path}), path, "No space left on device");
    EXPECT_EQ(fileContent(path), old);
    EXPECT_EQ(directoryEntries(disk.path), (std::vector<std::string>{"filler", "run.png"}));
}

} // namespace
