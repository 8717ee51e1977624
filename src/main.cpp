#include "ui/startup_sequence.h"

int main(int argc, char *argv[])
{
    return StartupSequence::run(argc, argv);
}
