// Writes every byte value four times: a resource holding NULs and high bytes.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            std::fputc(b, f);
    return std::fclose(f) == 0 ? 0 : 1;
}
