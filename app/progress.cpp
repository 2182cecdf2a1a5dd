#include "app/progress.h"

#include <unistd.h>

namespace glomeran {

Progress startProgress(uint64_t total, bool quiet, std::FILE* stream)
{
    Progress p;
    p.stream = stream;
    p.total = total;
    p.shown = !quiet && total > 1 && isatty(fileno(stream));
    p.start = p.lastDrawn = std::chrono::steady_clock::now();
    return p;
}

std::string progressText(uint64_t done, uint64_t total, double seconds)
{
    char buffer[160];
    const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
    if (done == 0 || rate <= 0.0) {
        std::snprintf(buffer, sizeof buffer, "glomeran-batch: %llu of %llu passes",
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    } else {
        const double left = static_cast<double>(total - done) / rate;
        std::snprintf(buffer, sizeof buffer, "glomeran-batch: %llu of %llu passes, %.3g passes/s, %.0f s left",
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), rate, left);
    }
    return buffer;
}

void updateProgress(Progress& p, uint64_t done)
{
    if (!p.shown)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (p.drawn && now - p.lastDrawn < std::chrono::milliseconds(100))
        return;
    p.lastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - p.start).count();
    // Carriage return and erase to the end of the line: the line is redrawn in place.
    std::fprintf(p.stream, "\r%s\033[K", progressText(done, p.total, seconds).c_str());
    std::fflush(p.stream);
    p.drawn = true;
}

void clearProgress(Progress& p)
{
    if (!p.drawn)
        return;
    std::fputs("\r\033[K", p.stream);
    std::fflush(p.stream);
    p.drawn = false;
}

} // namespace glomeran
