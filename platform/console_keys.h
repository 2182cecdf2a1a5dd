#pragma once

namespace glomeran {

// The throw loop's key test on the terminal that started the program.
//
// When the descriptor is a terminal of the foreground process group, the
// first question switches it to single-key input without echo, so that any
// key counts without Enter; restoreConsole() switches it back, and so do the
// exit of the process and every signal that ends it (Ctrl-C, Ctrl-\, SIGTERM,
// SIGHUP, a crash). A descriptor that is no terminal, or one the process may
// not read from (started in the background), never has a key pending.

// Asks without waiting; a pending key is consumed.
bool consoleKeyPending(int fd = 0);
// Back to the settings found before the first question; nothing if none.
void restoreConsole();

} // namespace glomeran
