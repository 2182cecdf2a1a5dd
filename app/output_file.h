#pragma once

// The files glomeran-batch writes, made so that nothing but the named regular
// file is ever changed, and a failed write never passes for success:
//
//   checkOutputTarget("--picture", path)  before any work: empty, or the
//                                         problem in one line
//   OutputFile file;
//   openOutput(file, path)                a new temporary file beside it
//   writeOutput(file, data, size) ...     buffered, every write checked
//   commitOutput(file)                    on the disk, with the old file's
//                                         mode (as root also its owner),
//                                         renamed over the target
//
// They return false on failure and leave the problem in file.error, one line
// without the program's name ("cannot write 'run.png': No space left on
// device"); the temporary file is gone by then. A file not committed is
// abandoned by abandonOutput() or when it goes out of scope, and its
// temporary file is removed also by exit() and by a signal that ends the
// process.
//
// A path is bytes, used as given. A target that is a symbolic link, or exists
// and is not a regular file, or exists and may not be written, is refused.
// The temporary file is made in the target's directory without following
// links (unnamed where the file system can) and renamed within it, so the
// replacement is a new file: other hard links keep the old content.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace glomeran {

struct OutputFile {
    std::string path;
    std::string error;

    // Kept by the functions below.
    int directory = -1;        // the target's directory (O_PATH)
    int fd = -1;               // the temporary file
    std::string name;          // the target's name in directory
    std::string temporaryName; // empty while the temporary file has no name
    int cleanupSlot = -1;
    mode_t newFileMode = 0644; // as the umask makes a new file
    std::string buffer;

    OutputFile() = default;
    ~OutputFile();
    // Moved, the temporary file goes with the record.
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
};

// Opens a temporary file for path and takes it away again.
std::string checkOutputTarget(const std::string& optionName, const std::string& path);

bool openOutput(OutputFile& file, const std::string& path);
bool writeOutput(OutputFile& file, const char* data, size_t size);
bool writeOutput(OutputFile& file, const std::string& text);
bool commitOutput(OutputFile& file);
void abandonOutput(OutputFile& file);

// For tests: always a named temporary file, as on file systems without
// unnamed ones.
inline bool outputUsesNamedTemporaries = false;

} // namespace glomeran
