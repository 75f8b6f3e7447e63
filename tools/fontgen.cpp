// Writes the code page 775 glyph tables from the console fonts.
// TODO(text): read the PSF fonts and their Unicode tables.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) return 1;
    std::fprintf(f, "#include \"screen/font.h\"\nnamespace screen {\n"
                    "const std::array<std::array<std::uint8_t, 16>, 256> Font16{};\n"
                    "const std::array<std::array<std::uint8_t, 8>, 256> Font8{};\n}\n");
    return std::fclose(f) == 0 ? 0 : 1;
}
