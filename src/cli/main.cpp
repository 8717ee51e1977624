#include "cli/cli_app.h"
#include "platform/process_memory.h"

int main(int argc, char *argv[])
{
    platform::prepare_process_memory();
    return CliApp::run(argc, argv);
}
