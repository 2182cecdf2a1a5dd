#include "model/report.h"

#include <cstdlib>
#include <iostream>

#include "model/exit_status.h"

namespace glomeran {

void reportError(const char* text)
{
    std::cout << "ERROR: " << text << '\n';
    // A failed flush only marks the stream bad.
    std::cout.flush();
}

void fatalExit()
{
    std::cout.flush();
    std::exit(EXIT_FAILED);
}

} // namespace glomeran
