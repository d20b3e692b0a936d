// Writes the filter's PiPL or AETE resource bytes to the file named on the
// command line: huedial_ps_resource_writer pipl|aete <output file>.
#include "ps_plugins/ps_resources.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "pipl") != 0 && std::strcmp(argv[1], "aete") != 0)) {
        std::fprintf(stderr, "usage: huedial_ps_resource_writer pipl|aete <output file>\n");
        return 2;
    }
    vx1::byte_vector bytes = std::strcmp(argv[1], "pipl") == 0 ? vx1::make_ps_pipl() : vx1::make_ps_aete();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "huedial_ps_resource_writer: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
