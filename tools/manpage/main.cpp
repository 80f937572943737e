// Writes the manual page pelloria(6) from the game's option table: manpage VERSION DATE OUT
#include <cstdio>
#include <fstream>

#include "app/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: manpage VERSION DATE OUT\n");
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << AppManPage(argv[1], argv[2]);
    out.close();
    if (!out) {
        std::fprintf(stderr, "manpage: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
