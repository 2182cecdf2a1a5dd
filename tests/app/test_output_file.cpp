#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "app/quoted.h"
#include "support/child.h"
#include "support/scratch_dir.h"

using namespace glomeran;

namespace {

using Names = std::vector<std::string>;

// A body of bytes that a shifted or cut copy does not match.
std::string pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return text;
}

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Written in pieces of every size, also one above the buffer.
bool writeInPieces(OutputFile& file, const std::string& content)
{
    size_t at = 0;
    for (size_t piece = 1; at < content.size(); piece = piece * 7 + 1) {
        const size_t n = std::min(piece, content.size() - at);
        if (!writeOutput(file, content.data() + at, n))
            return false;
        at += n;
    }
    return true;
}

bool writeWhole(const std::string& path, const std::string& content)
{
    OutputFile file;
    return openOutput(file, path) && writeInPieces(file, content) && commitOutput(file);
}

struct NamedOrNot {
    bool named;
    const char* label;
};
const NamedOrNot BOTH_KINDS[] = {{false, "unnamed temporary"}, {true, "named temporary"}};

struct UseNamed {
    explicit UseNamed(bool named) { outputUsesNamedTemporaries = named; }
    ~UseNamed() { outputUsesNamedTemporaries = false; }
};

TEST(OutputFile, TargetsThatAreNoRegularFileAreRefusedAndLeftAlone)
{
    ScratchDirectory scratch;
    const std::string d = scratch.path;
    writeFile(d + "/victim", "old");
    writeFile(d + "/plain", "x");
    ASSERT_EQ(symlink("victim", (d + "/to-file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere/x", (d + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("missing", (d + "/into-missing").c_str()), 0);
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((d + "/dir").c_str(), 0700), 0);
    ASSERT_EQ(symlink("fifo", (d + "/to-fifo").c_str()), 0);
    const Names before = directoryEntries(d);

    struct Case {
        std::string path;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {d + "/to-file", "'" + d + "/to-file' is a symbolic link"},
        {d + "/dangling", "'" + d + "/dangling' is a symbolic link"},
        {d + "/to-fifo", "'" + d + "/to-fifo' is a symbolic link"},
        {d + "/into-missing/x", "the directory '" + d + "/into-missing' does not exist"},
        {d + "/missing/x", "the directory '" + d + "/missing' does not exist"},
        {d + "/plain/x", "the directory '" + d + "/plain' does not exist"},
        {d + "/fifo", "'" + d + "/fifo' is not a regular file"},
        {"/dev/null", "'/dev/null' is not a regular file"},
        {d + "/dir", "'" + d + "/dir' is a directory"},
        {d + "/dir/", "'" + d + "/dir/' is a directory"},
        {d + "/" + std::string(300, 'n'), "cannot write '" + d + "/" + std::string(300, 'n') + "': File name too long"},
    };
    for (const NamedOrNot& kind : BOTH_KINDS) {
        UseNamed use(kind.named);
        for (const Case& c : cases) {
            EXPECT_EQ(checkOutputTarget("--labels", c.path), "--labels: " + c.problem) << kind.label;
            OutputFile file;
            EXPECT_FALSE(openOutput(file, c.path)) << c.path;
            EXPECT_EQ(file.error, c.problem);
            EXPECT_FALSE(writeOutput(file, "x"));
            EXPECT_FALSE(commitOutput(file));
        }
    }
    EXPECT_EQ(directoryEntries(d), before);
    EXPECT_EQ(fileContent(d + "/victim"), "old");
    EXPECT_TRUE(S_ISFIFO(modeOf(d + "/fifo")));
    EXPECT_TRUE(directoryEntries(d + "/dir").empty());
}

TEST(OutputFile, WhatTheUserMayNotWriteIsRefused)
{
    ScratchDirectory scratch;
    const std::string d = scratch.path;
    chmod(d.c_str(), 0755);
    writeFile(d + "/read-only", "old");
    chmod((d + "/read-only").c_str(), 0444);
    mkdir((d + "/locked").c_str(), 0555);
    const ChildResult child = runInChild([&] {
        if (!becomeAnotherUser({d}))
            _exit(99);
        std::fputs((checkOutputTarget("--sizes", d + "/read-only") + "\n").c_str(), stdout);
        std::fputs((checkOutputTarget("--sizes", d + "/locked/new") + "\n").c_str(), stdout);
    });
    if (child.exitCode == 99)
        GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.out, "--sizes: cannot write '" + d + "/read-only': Permission denied\n--sizes: the directory '" +
                             d + "/locked' is not writable (Permission denied)\n");
    EXPECT_EQ(fileContent(d + "/read-only"), "old");
    EXPECT_EQ(directoryEntries(d), (Names{"locked", "read-only"}));
}

TEST(OutputFile, ANewFileHasTheBytesOfItsNameAndTheModeTheUmaskGives)
{
    // Names that are no UTF-8, and two that one replacement character would
    // make the same.
    const std::string names[] = {"plain.txt", "p\xff.txt", "p\xfe.txt", "tab\tand space"};
    for (const NamedOrNot& kind : BOTH_KINDS) {
        for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
            UseNamed use(kind.named);
            ScratchDirectory scratch;
            const mode_t oldMask = umask(mask);
            Names written;
            for (size_t i = 0; i < std::size(names); ++i) {
                const std::string path = scratch.path + "/" + names[i];
                EXPECT_EQ(checkOutputTarget("--labels", path), "");
                EXPECT_TRUE(writeWhole(path, pattern(150000 + i))) << kind.label;
                written.push_back(names[i]);
                EXPECT_EQ(fileContent(path), pattern(150000 + i)) << kind.label;
                EXPECT_EQ(modeOf(path) & 07777, 0666 & ~mask) << kind.label;
            }
            umask(oldMask);
            std::sort(written.begin(), written.end());
            EXPECT_EQ(directoryEntries(scratch.path), written) << kind.label;
        }
    }
}

TEST(OutputFile, AReplacementIsANewFileWithTheOldMode)
{
    for (const NamedOrNot& kind : BOTH_KINDS) {
        for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0700}, mode_t{04755}}) {
            UseNamed use(kind.named);
            ScratchDirectory scratch;
            const std::string path = scratch.path + "/target";
            writeFile(path, "old content");
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
            ASSERT_EQ(link(path.c_str(), (scratch.path + "/other").c_str()), 0);
            EXPECT_TRUE(writeWhole(path, "new")) << kind.label;
            EXPECT_EQ(fileContent(path), "new");
            EXPECT_EQ(modeOf(path) & 07777, mode) << kind.label << " " << std::oct << mode;
            EXPECT_EQ(fileContent(scratch.path + "/other"), "old content");
            EXPECT_EQ(directoryEntries(scratch.path), (Names{"other", "target"}));
        }
    }
}

TEST(OutputFile, AsRootAReplacementKeepsTheOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file another owner";
    ScratchDirectory scratch;
    const std::string path = scratch.path + "/target";
    writeFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    // Set after the owner: a change of owner drops the set-user-ID bit.
    ASSERT_EQ(chmod(path.c_str(), 04750), 0);
    EXPECT_TRUE(writeWhole(path, "new"));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 04750u);
    EXPECT_EQ(fileContent(path), "new");
}

// Writes size bytes to path in a child whose files may not grow beyond
// limit; prints how far it came and the error.
ChildResult writeBeyondTheSizeLimit(const std::string& path, size_t size, bool inOnePiece, bool named)
{
    return runInChild([=] {
        outputUsesNamedTemporaries = named;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile file;
        const std::string content = pattern(size);
        const bool opened = openOutput(file, path);
        const bool written =
            opened && (inOnePiece ? writeOutput(file, content.data(), content.size()) : writeInPieces(file, content));
        const bool committed = written && commitOutput(file);
        std::printf("%d%d%d %s", opened, written, committed, file.error.c_str());
    });
}

TEST(OutputFile, AWriteThatFailsLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        size_t size;
        bool inOnePiece;
        const char* reached; // open, write, commit
    };
    const Case cases[] = {
        {30000, false, "110"}, // still in the buffer: the commit finds it
        {90000, false, "100"}, // beyond the buffer: a write finds it
        {300000, true, "100"}, // written at once
        {19000, true, "111"},  // within the limit
    };
    for (const NamedOrNot& kind : BOTH_KINDS) {
        for (const Case& c : cases) {
            for (const bool replacing : {true, false}) {
                ScratchDirectory scratch;
                const std::string path = scratch.path + "/target";
                if (replacing)
                    writeFile(path, "old");
                const ChildResult child = writeBeyondTheSizeLimit(path, c.size, c.inOnePiece, kind.named);
                const std::string where = std::string(kind.label) + ", " + std::to_string(c.size);
                EXPECT_EQ(child.exitCode, 0) << where;
                const bool fits = std::string(c.reached) == "111";
                EXPECT_EQ(child.out,
                          std::string(c.reached) + (fits ? " " : " cannot write '" + path + "': File too large"))
                    << where;
                if (fits) {
                    EXPECT_EQ(fileContent(path), pattern(c.size)) << where;
                } else if (replacing) {
                    EXPECT_EQ(fileContent(path), "old") << where;
                }
                EXPECT_EQ(directoryEntries(scratch.path), (fits || replacing ? Names{"target"} : Names{})) << where;
            }
        }
    }
}

TEST(OutputFile, AFullFileSystemFailsTheWriteAndKeepsTheOldFile)
{
    ScratchDirectory scratch;
    SmallFileSystem disk(scratch.path + "/disk");
    if (!disk.mounted)
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string path = disk.path + "/picture.png";
    ASSERT_TRUE(writeWhole(path, pattern(290)));
    // The rest of the space taken.
    const std::string filler = disk.path + "/filler";
    writeFile(filler, pattern(1 << 20));
    ASSERT_LT(fileContent(filler).size(), size_t{1} << 20);
    for (const NamedOrNot& kind : BOTH_KINDS) {
        for (const size_t size : {size_t{11500}, size_t{200000}}) {
            UseNamed use(kind.named);
            OutputFile file;
            const bool done = openOutput(file, path) && writeInPieces(file, pattern(size)) && commitOutput(file);
            EXPECT_FALSE(done) << kind.label << " " << size;
            EXPECT_EQ(file.error, "cannot write '" + path + "': No space left on device");
            EXPECT_EQ(fileContent(path), pattern(290));
            EXPECT_EQ(directoryEntries(disk.path), (Names{"filler", "picture.png"}));
        }
    }
}

TEST(OutputFile, SignalsAndExitTakeTheNamedTemporaryAway)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ, 0}) {
        ScratchDirectory scratch;
        const std::string path = scratch.path + "/target";
        writeFile(path, "old");
        const ChildResult child = runInChild([&] {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            outputUsesNamedTemporaries = true;
            OutputFile file; // exit() runs no destructor of it
            openOutput(file, path);
            writeInPieces(file, pattern(100000));
            // The temporary file is there to be taken away.
            std::printf("%zu", directoryEntries(scratch.path).size());
            std::fflush(stdout);
            if (signal != 0)
                raise(signal);
            std::exit(3);
        });
        EXPECT_EQ(child.out, "2") << signal;
        if (signal != 0)
            EXPECT_EQ(child.signal, signal);
        else
            EXPECT_EQ(child.exitCode, 3);
        EXPECT_EQ(directoryEntries(scratch.path), Names{"target"}) << signal;
        EXPECT_EQ(fileContent(path), "old");
    }
}

TEST(OutputFile, AFileLeavesNothingUntilCommittedWhereverItIsMoved)
{
    for (const NamedOrNot& kind : BOTH_KINDS) {
        UseNamed use(kind.named);
        ScratchDirectory scratch;
        const std::string path = scratch.path + "/target";
        writeFile(path, "old");
        {
            OutputFile dropped;
            ASSERT_TRUE(openOutput(dropped, path));
            ASSERT_TRUE(writeInPieces(dropped, pattern(100000)));
            EXPECT_EQ(directoryEntries(scratch.path).size(), kind.named ? 2u : 1u);
        }
        EXPECT_EQ(directoryEntries(scratch.path), Names{"target"});
        {
            // Moved, the temporary file goes with the record.
            OutputFile moved;
            ASSERT_TRUE(openOutput(moved, path));
            ASSERT_TRUE(writeOutput(moved, "new"));
            std::vector<OutputFile> files;
            files.push_back(std::move(moved));
            files.emplace_back();
            EXPECT_FALSE(commitOutput(moved));
            EXPECT_EQ(fileContent(path), "old");
            ASSERT_TRUE(commitOutput(files.front()));
            EXPECT_EQ(fileContent(path), "new");
            EXPECT_EQ(directoryEntries(scratch.path), Names{"target"});
            writeFile(path, "old");
        }
        OutputFile abandoned;
        ASSERT_TRUE(openOutput(abandoned, path));
        ASSERT_TRUE(writeInPieces(abandoned, pattern(1000)));
        abandonOutput(abandoned);
        EXPECT_FALSE(commitOutput(abandoned));
        EXPECT_EQ(directoryEntries(scratch.path), Names{"target"});
        EXPECT_EQ(fileContent(path), "old");
    }
}

TEST(Quoted, ControlCharactersAndBytesThatAreNoUtf8BecomeQuestionMarks)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"run.png", "'run.png'"},
        {"a\nb", "'a?b'"},
        {"\x1b[2Jx", "'?[2Jx'"},
        {std::string("nul\0x", 5), "'nul?x'"},
        {"del\x7f", "'del?'"},
        {"\x9b"
         "2J",
         "'?2J'"}, // a C1 control as one byte
        {"\xc2\x9b"
         "2J",
         "'\?\?2J'"}, // and in UTF-8
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82'"},
        {"\xc2\xa0", "'\xc2\xa0'"}, // the first character kept
        {"p\xff.png", "'p?.png'"},
        {"\xc0\xaf", "'\?\?'"},             // overlong
        {"\xed\xa0\x80", "'\?\?\?'"},       // a surrogate
        {"\xf4\x90\x80\x80", "'\?\?\?\?'"}, // beyond U+10FFFF
        {"cut\xe2\x82", "'cut\?\?'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoted(c.text), c.shown) << c.shown;
}

} // namespace
