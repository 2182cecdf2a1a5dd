#include "fatal_signals/fatal_signals.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace glomeran {

namespace {

// Every signal whose default action ends the process, but SIGTRAP, which
// belongs to debuggers. The faults come last: blocking them is no use.
const int FATAL_SIGNALS[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                             SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS};
constexpr int FAULTS = 6;
constexpr int SIGNAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];

std::atomic<FatalSignalCleanup> cleanups[MAX_FATAL_SIGNAL_CLEANUPS];
struct sigaction previousActions[SIGNAL_COUNT];
std::atomic<bool> installed{false};

void onFatalSignal(int sig)
{
    const int savedErrno = errno;
    for (const auto& cleanup : cleanups)
        if (const FatalSignalCleanup f = cleanup.load())
            f();
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        if (FATAL_SIGNALS[i] == sig)
            sigaction(sig, &previousActions[i], nullptr);
    // Delivered when the handler returns, under the action put back.
    raise(sig);
    errno = savedErrno;
}

void fatalSet(sigset_t& set, bool withFaults)
{
    sigemptyset(&set);
    for (int i = 0; i < SIGNAL_COUNT - (withFaults ? 0 : FAULTS); ++i)
        sigaddset(&set, FATAL_SIGNALS[i]);
}

void install()
{
    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    // One cleanup at a time, whatever else arrives meanwhile.
    fatalSet(action.sa_mask, false);
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction found;
        if (sigaction(FATAL_SIGNALS[i], nullptr, &found) != 0 || found.sa_handler == SIG_IGN)
            continue;
        previousActions[i] = found;
        sigaction(FATAL_SIGNALS[i], &action, nullptr);
    }
}

} // namespace

bool runOnFatalSignals(FatalSignalCleanup cleanup)
{
    for (const auto& slot : cleanups)
        if (slot.load() == cleanup)
            return true;
    bool added = false;
    for (auto& slot : cleanups) {
        FatalSignalCleanup empty = nullptr;
        if (slot.compare_exchange_strong(empty, cleanup)) {
            added = true;
            break;
        }
    }
    if (added && !installed.exchange(true))
        install();
    return added;
}

FatalSignalsBlocked::FatalSignalsBlocked()
{
    sigset_t set;
    fatalSet(set, false);
    pthread_sigmask(SIG_BLOCK, &set, &previous);
}

FatalSignalsBlocked::~FatalSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace glomeran
