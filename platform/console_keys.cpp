#include "platform/console_keys.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "fatal_signals/fatal_signals.h"

namespace glomeran {

namespace {

// Written before switched is set, read by the signal handler.
struct termios savedSettings;
int savedFd = -1;
volatile sig_atomic_t switched = 0;
bool handlersInstalled = false;

void restoreNow()
{
    if (switched) {
        tcsetattr(savedFd, TCSANOW, &savedSettings);
        switched = 0;
    }
}

void installHandlers()
{
    if (handlersInstalled)
        return;
    handlersInstalled = true;
    std::atexit(restoreNow);
    runOnFatalSignals(restoreNow);
}

bool switchToSingleKeys(int fd)
{
    if (switched)
        return savedFd == fd;
    if (!isatty(fd))
        return false;
    // A background process that touches its terminal is stopped (SIGTTOU/SIGTTIN).
    if (tcgetpgrp(fd) != getpgrp())
        return false;
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0)
        return false;
    savedSettings = settings;
    savedFd = fd;
    installHandlers();
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    switched = 1;
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        switched = 0;
        return false;
    }
    return true;
}

} // namespace

bool consoleKeyPending(int fd)
{
    if (!switchToSingleKeys(fd))
        return false;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0)
        return false;
    char buffer[64];
    bool any = false;
    // Consume everything typed so far, so that one press stops one loop.
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        any = true;
        if (poll(&p, 1, 0) <= 0)
            break;
    }
    return any;
}

void restoreConsole()
{
    restoreNow();
}

} // namespace glomeran
