// Writes the manual page to the file named by its one argument (the build
// runs it; it is not installed).
#include <cstdio>
#include <fstream>

#include "app/man_page.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: slicegraft_man_page OUTPUT_FILE\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << slicegraft::manPage(SLICEGRAFT_VERSION);
    out.close();
    if (!out) {
        std::fprintf(stderr, "slicegraft_man_page: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
