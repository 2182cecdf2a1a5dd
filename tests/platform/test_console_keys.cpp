#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/console_keys.h"
#include "support/child.h"

using namespace glomeran;

namespace {

bool canonical(int fd)
{
    struct termios t;
    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// A pseudo-terminal that the child makes its controlling terminal, so that
// it is the foreground process group there.
struct Terminal {
    int master = -1;
    int slave = -1;
    Terminal() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
    ~Terminal()
    {
        close(master);
        close(slave);
    }
    void becomeControllingTerminal() const
    {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
    }
};

TEST(ConsoleKeys, AKeyWithoutEnterIsPendingOnceAndTheTerminalIsRestored)
{
    Terminal terminal;
    ASSERT_GE(terminal.master, 0);
    const ChildResult child = runInChild([&] {
        terminal.becomeControllingTerminal();
        std::string report;
        report += consoleKeyPending(terminal.slave) ? "1" : "0"; // nothing typed yet
        report += canonical(terminal.slave) ? "c" : "k";         // single keys now
        if (write(terminal.master, "x", 1) != 1)
            report += "!";
        usleep(20000);
        report += consoleKeyPending(terminal.slave) ? "1" : "0";
        report += consoleKeyPending(terminal.slave) ? "1" : "0"; // consumed
        if (write(terminal.master, "abc", 3) != 3)
            report += "!";
        usleep(20000);
        report += consoleKeyPending(terminal.slave) ? "1" : "0";
        report += consoleKeyPending(terminal.slave) ? "1" : "0"; // one press stops one loop
        restoreConsole();
        report += canonical(terminal.slave) ? "c" : "k";
        std::fputs(report.c_str(), stdout);
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.out, "0k1010c");
}

TEST(ConsoleKeys, ExitAndEverySignalThatEndsTheProcessRestoreTheTerminal)
{
    for (int signal : {0, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGPIPE, SIGALRM}) {
        Terminal terminal;
        const ChildResult child = runInChild([&] {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // The sanitizer's handlers out of the way, so that the fault
            // signals end the child as they end the program.
            for (int fault : {SIGSEGV, SIGBUS, SIGFPE})
                std::signal(fault, SIG_DFL);
            terminal.becomeControllingTerminal();
            consoleKeyPending(terminal.slave);
            std::fputs(canonical(terminal.slave) ? "c" : "k", stdout);
            std::fflush(stdout);
            if (signal != 0)
                raise(signal);
            std::exit(0);
        });
        EXPECT_EQ(child.out, "k") << "signal " << signal;
        EXPECT_EQ(child.signal, signal);
        EXPECT_TRUE(canonical(terminal.master)) << "signal " << signal;
    }
}

TEST(ConsoleKeys, ASignalFoundIgnoredStaysIgnored)
{
    Terminal terminal;
    const ChildResult child = runInChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        terminal.becomeControllingTerminal();
        consoleKeyPending(terminal.slave);
        raise(SIGHUP);
        std::fputs(canonical(terminal.slave) ? "c" : "k", stdout);
        std::exit(0);
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.out, "k");
    EXPECT_TRUE(canonical(terminal.master));
}

TEST(ConsoleKeys, NoTerminalOrABackgroundProcessNeverHasAKey)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_FALSE(consoleKeyPending(fds[0]));
    char c;
    EXPECT_EQ(read(fds[0], &c, 1), 1) << "the byte is left alone";
    close(fds[0]);
    close(fds[1]);

    // A terminal the process does not read from in the foreground.
    Terminal terminal;
    ASSERT_EQ(write(terminal.master, "x", 1), 1);
    const ChildResult child = runInChild([&] {
        setsid(); // no controlling terminal at all
        std::fputs(consoleKeyPending(terminal.slave) ? "1" : "0", stdout);
    });
    EXPECT_EQ(child.out, "0");
    EXPECT_TRUE(canonical(terminal.master));
}

} // namespace
