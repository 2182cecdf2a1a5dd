#include "app/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "app/quoted.h"
#include "fatal_signals/fatal_signals.h"

namespace glomeran {

namespace {

constexpr size_t BUFFER_SIZE = 1 << 16;

// The named temporary files open now, for their removal when the process
// ends on a signal or through exit(). A slot is claimed, its name written,
// and only then its directory set; the cleanup reads only the directory and
// the name.
constexpr int CLEANUP_SLOTS = 32;
constexpr size_t TEMPORARY_NAME_SIZE = 32;
struct CleanupSlot {
    std::atomic<bool> claimed{false};
    std::atomic<int> directory{-1};
    char name[TEMPORARY_NAME_SIZE] = {};
};
CleanupSlot cleanupSlots[CLEANUP_SLOTS];

void removeTemporaries()
{
    for (CleanupSlot& slot : cleanupSlots) {
        const int directory = slot.directory.load();
        if (directory >= 0)
            unlinkat(directory, slot.name, 0);
    }
}

void installCleanup()
{
    static const bool installed = [] {
        runOnFatalSignals(removeTemporaries);
        std::atexit(removeTemporaries);
        return true;
    }();
    (void)installed;
}

int claimSlot()
{
    for (int i = 0; i < CLEANUP_SLOTS; ++i) {
        bool free = false;
        if (cleanupSlots[i].claimed.compare_exchange_strong(free, true))
            return i;
    }
    return -1;
}

void armSlot(int slot, int directory, const std::string& name)
{
    std::memcpy(cleanupSlots[slot].name, name.c_str(), name.size() + 1);
    cleanupSlots[slot].directory.store(directory);
}

void releaseSlot(int& slot)
{
    if (slot < 0)
        return;
    cleanupSlots[slot].directory.store(-1);
    cleanupSlots[slot].claimed.store(false);
    slot = -1;
}

std::string randomTemporaryName()
{
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[10];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long long mix = static_cast<unsigned long long>(getpid()) * 0x9e3779b97f4a7c15ull ^
                                 static_cast<unsigned long long>(std::time(nullptr)) ^
                                 ++counter * 0x2545f4914f6cdd1dull;
        for (unsigned char& b : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            b = static_cast<unsigned char>(mix >> 56);
        }
    }
    static const char DIGITS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".glomeran-";
    for (unsigned char b : bytes)
        name += DIGITS[b % 36];
    return name + ".tmp";
}

std::string cannotWrite(const OutputFile& file, int error)
{
    return "cannot write " + quoted(file.path) + ": " + std::strerror(error);
}

bool fail(OutputFile& file, const std::string& problem)
{
    abandonOutput(file);
    file.error = problem;
    return false;
}

bool failWith(OutputFile& file, int error)
{
    return fail(file, cannotWrite(file, error));
}

// Puts a new file into the directory under a random name (make returns
// false and sets errno when it cannot), registered for removal before the
// signals can see it.
template <typename Make>
bool underRandomName(OutputFile& file, Make make)
{
    installCleanup();
    file.cleanupSlot = claimSlot();
    if (file.cleanupSlot < 0) {
        errno = EMFILE;
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = randomTemporaryName();
        FatalSignalsBlocked blocked;
        if (make(name)) {
            armSlot(file.cleanupSlot, file.directory, name);
            file.temporaryName = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool createTemporary(OutputFile& file)
{
    // An unnamed file is linked in through /proc when it is complete.
    if (!outputUsesNamedTemporaries && access("/proc/self/fd", X_OK) == 0) {
        const int fd = openat(file.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd = fd;
            return true;
        }
    }
    return underRandomName(file, [&file](const std::string& name) {
        file.fd = openat(file.directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return file.fd >= 0;
    });
}

// Gives the unnamed temporary file a name, so that it can be renamed over
// the target (a link cannot replace a file).
bool nameTemporary(OutputFile& file)
{
    const std::string source = "/proc/self/fd/" + std::to_string(file.fd);
    return underRandomName(file, [&file, &source](const std::string& name) {
        return linkat(AT_FDCWD, source.c_str(), file.directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

bool writeAll(OutputFile& file, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(file.fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failWith(file, n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool flushBuffer(OutputFile& file)
{
    const bool written = writeAll(file, file.buffer.data(), file.buffer.size());
    file.buffer.clear();
    return written;
}

std::string notARegularFile(const OutputFile& file, const struct stat& target)
{
    if (S_ISLNK(target.st_mode))
        return quoted(file.path) + " is a symbolic link";
    if (S_ISDIR(target.st_mode))
        return quoted(file.path) + " is a directory";
    if (!S_ISREG(target.st_mode))
        return quoted(file.path) + " is not a regular file";
    return {};
}

// The target's directory and name: "." for a name without one, "/" for a
// file at the root.
void splitPath(const std::string& path, std::string& directory, std::string& name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = ".";
        name = path;
    } else {
        directory = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

} // namespace

OutputFile::~OutputFile()
{
    abandonOutput(*this);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
{
    *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this == &other)
        return *this;
    abandonOutput(*this);
    path = std::move(other.path);
    error = std::move(other.error);
    name = std::move(other.name);
    temporaryName = std::move(other.temporaryName);
    buffer = std::move(other.buffer);
    newFileMode = other.newFileMode;
    directory = std::exchange(other.directory, -1);
    fd = std::exchange(other.fd, -1);
    cleanupSlot = std::exchange(other.cleanupSlot, -1);
    other.temporaryName.clear();
    return *this;
}

bool openOutput(OutputFile& file, const std::string& path)
{
    abandonOutput(file);
    file.path = path;
    file.error.clear();
    std::string directory;
    splitPath(path, directory, file.name);
    if (file.name.empty() || file.name == "." || file.name == "..")
        return fail(file, quoted(path) + " is a directory");

    file.directory = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (file.directory < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return fail(file, "the directory " + quoted(directory) + " does not exist");
        return failWith(file, errno);
    }
    const long longest = fpathconf(file.directory, _PC_NAME_MAX);
    if (longest > 0 && file.name.size() > static_cast<size_t>(longest))
        return failWith(file, ENAMETOOLONG);

    struct stat target;
    if (fstatat(file.directory, file.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const std::string problem = notARegularFile(file, target); !problem.empty())
            return fail(file, problem);
        if (faccessat(file.directory, file.name.c_str(), W_OK, AT_EACCESS) != 0)
            return failWith(file, errno);
    } else if (errno != ENOENT) {
        return failWith(file, errno);
    }

    if (!createTemporary(file))
        return fail(file, "the directory " + quoted(directory) + " is not writable (" + std::strerror(errno) + ")");
    // Made with 0666 for the umask to show what a new file gets; private
    // until it is complete.
    struct stat made;
    if (fstat(file.fd, &made) != 0)
        return failWith(file, errno);
    file.newFileMode = made.st_mode & 0777;
    if (fchmod(file.fd, 0600) != 0)
        return failWith(file, errno);
    return true;
}

std::string checkOutputTarget(const std::string& optionName, const std::string& path)
{
    OutputFile file;
    if (!openOutput(file, path))
        return optionName + ": " + file.error;
    abandonOutput(file);
    return {};
}

bool writeOutput(OutputFile& file, const char* data, size_t size)
{
    if (file.fd < 0) {
        if (file.error.empty())
            file.error = "cannot write " + quoted(file.path) + ": it is not open";
        return false;
    }
    if (file.buffer.size() + size > BUFFER_SIZE && !flushBuffer(file))
        return false;
    if (size >= BUFFER_SIZE)
        return writeAll(file, data, size);
    file.buffer.append(data, size);
    return true;
}

bool writeOutput(OutputFile& file, const std::string& text)
{
    return writeOutput(file, text.data(), text.size());
}

bool commitOutput(OutputFile& file)
{
    if (file.fd < 0)
        return writeOutput(file, "", 0);
    if (!flushBuffer(file))
        return false;

    // The old file as it is now, when the replacement lands.
    mode_t mode = file.newFileMode;
    struct stat old;
    if (fstatat(file.directory, file.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const std::string problem = notARegularFile(file, old); !problem.empty())
            return fail(file, problem);
        // Before the mode: a change of owner drops the set-user-ID bit.
        if (geteuid() == 0 && fchown(file.fd, old.st_uid, old.st_gid) != 0)
            return fail(file,
                        "cannot give " + quoted(file.path) + " the owner of the old file: " + std::strerror(errno));
        mode = old.st_mode & 07777;
    }
    if (fchmod(file.fd, mode) != 0 || fsync(file.fd) != 0)
        return failWith(file, errno);
    if (file.temporaryName.empty() && !nameTemporary(file))
        return failWith(file, errno);
    const int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0)
        return failWith(file, errno);
    {
        FatalSignalsBlocked blocked;
        if (renameat(file.directory, file.temporaryName.c_str(), file.directory, file.name.c_str()) != 0)
            return failWith(file, errno);
        releaseSlot(file.cleanupSlot);
        file.temporaryName.clear();
    }
    // The rename itself on the disk; a directory that cannot be read or
    // synced still has the file.
    const int directory = openat(file.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    abandonOutput(file);
    return true;
}

void abandonOutput(OutputFile& file)
{
    const int savedErrno = errno;
    {
        FatalSignalsBlocked blocked;
        if (!file.temporaryName.empty())
            unlinkat(file.directory, file.temporaryName.c_str(), 0);
        releaseSlot(file.cleanupSlot);
        file.temporaryName.clear();
    }
    if (file.fd >= 0)
        close(file.fd);
    if (file.directory >= 0)
        close(file.directory);
    file.fd = -1;
    file.directory = -1;
    file.buffer.clear();
    errno = savedErrno;
}

} // namespace glomeran
