#pragma once

// Rows on standard output (or another stream), every write checked, so that
// a run stops at the first row that cannot be written: when the reader has
// gone away (a closed pipe with SIGPIPE ignored), or the disk is full.
//
//   RowOutput rows;                  // standard output
//   if (!writeRow(rows, "%d\t%d\n", pass, clusters) || !flushRows(rows))
//       return rowFailure(rows, "glomeran-batch");  // EXIT_FAILED

#include <cstdio>
#include <string>

namespace glomeran {

struct RowOutput {
    std::FILE* stream = stdout;
    int error = 0; // errno of the first failed write; 0 while none failed
};

// printf to the stream; false once a write has failed.
bool writeRow(RowOutput& rows, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Everything written so far handed on to the reader; false once a write has failed.
bool flushRows(RowOutput& rows);

// The message for a failed write, "" for a reader that went away (EPIPE): no
// one is left to read it and that is no news to the one who closed it.
std::string rowFailureMessage(const RowOutput& rows);
// Prints the message, if any, on standard error as "program: ..." and gives
// the exit status of a failed write, EXIT_FAILED.
int rowFailure(const RowOutput& rows, const char* program);

// Opens /dev/null read-only on standard input, output and error where they
// are closed, before any file is opened: otherwise the next file opened
// would take the place of one, and rows and messages would go into it. A
// write to such a stream fails (EBADF), as a write to a closed one does.
void fillClosedStandardStreams();

} // namespace glomeran
