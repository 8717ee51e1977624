#include "platform/process_memory.h"
#include "ui/startup_sequence.h"

int main(int argc, char *argv[])
{
    platform::prepare_process_memory();
    return StartupSequence::run(argc, argv);
}
