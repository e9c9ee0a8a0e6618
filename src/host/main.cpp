// Process entry of the vexa program.
#include <cstdio>
#include <cstring>

#include "host/version.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0)) {
        std::printf("vexa %s\n", vexa::vexaVersion());
        return 0;
    }
    std::puts("usage: vexa [MOVIE] | info MOVIE | run MOVIE [options] | projector MOVIE -o OUT");
    return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 1;
}
