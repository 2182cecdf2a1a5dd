#include <cstdio>

int main()
{
    std::puts("glomeran: the window program is not built yet");
    return 1;
}
