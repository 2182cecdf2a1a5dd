#include "app/row_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "model/exit_status.h"

namespace glomeran {

namespace {

bool failed(RowOutput& rows)
{
    if (rows.error == 0)
        rows.error = errno != 0 ? errno : EIO;
    return false;
}

} // namespace

bool writeRow(RowOutput& rows, const char* format, ...)
{
    if (rows.error != 0)
        return false;
    errno = 0;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(rows.stream, format, args);
    va_end(args);
    if (n < 0 || std::ferror(rows.stream))
        return failed(rows);
    return true;
}

bool flushRows(RowOutput& rows)
{
    if (rows.error != 0)
        return false;
    errno = 0;
    if (std::fflush(rows.stream) != 0 || std::ferror(rows.stream))
        return failed(rows);
    return true;
}

std::string rowFailureMessage(const RowOutput& rows)
{
    if (rows.error == 0 || rows.error == EPIPE)
        return {};
    return std::string("cannot write the output: ") + std::strerror(rows.error);
}

int rowFailure(const RowOutput& rows, const char* program)
{
    const std::string message = rowFailureMessage(rows);
    if (!message.empty())
        std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return EXIT_FAILED;
}

void fillClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

} // namespace glomeran
