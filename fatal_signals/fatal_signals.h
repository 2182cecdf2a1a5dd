#pragma once

// Work that must be done however the process ends: a terminal to switch
// back, temporary files to remove. A cleanup added here runs on every signal
// whose default action ends the process; then the action found before (the
// default, normally) is put back and the signal raised again, so that the
// process ends as it would have. Signals found ignored stay ignored.
//
// A cleanup runs inside a signal handler: it may only make async-signal-safe
// calls, and it may meet a state half changed, unless that change was made
// with the signals blocked.

#include <signal.h>

namespace glomeran {

using FatalSignalCleanup = void (*)();

// Adds cleanup; one added already is not added again. False when
// MAX_FATAL_SIGNAL_CLEANUPS are there already.
inline constexpr int MAX_FATAL_SIGNAL_CLEANUPS = 8;
bool runOnFatalSignals(FatalSignalCleanup cleanup);

// While one lives, the signals that come from outside (not the faults of the
// thread itself) wait in this thread.
struct FatalSignalsBlocked {
    FatalSignalsBlocked();
    ~FatalSignalsBlocked();
    FatalSignalsBlocked(const FatalSignalsBlocked&) = delete;
    FatalSignalsBlocked& operator=(const FatalSignalsBlocked&) = delete;
    sigset_t previous;
};

} // namespace glomeran
