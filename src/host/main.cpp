// Process entry of the vexa program.
#include <cstdio>
#include <string>
#include <vector>

#include "base/memory_pools.h"
#include "host/tool_commands.h"

int main(int argc, char** argv) {
    vexa::allocatorInit();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = vexa::runVexa(arguments, stdout, stderr);
    std::fflush(stdout);
    vexa::allocatorShutdown();
    return status;
}
