#include "platform/application.h"

int main(int argc, char** argv)
{
    return glomeran::runApplication(argc, argv);
}
