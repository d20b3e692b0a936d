// Writes the module's PiPL resource bytes to the file named on the command line.
#include "aex_plugins/pipl.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: huedial_pipl_writer <output file>\n");
        return 2;
    }
    vx1::byte_vector bytes = vx1::make_pipl();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "huedial_pipl_writer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
