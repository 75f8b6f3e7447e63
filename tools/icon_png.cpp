// Writes the title car icon as a PNG for the desktop, at build time, at its own 256x256 pixels
// or at another size.
#include "window/title_icon.h"

#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <vector>

namespace {

// Writes `size` rows of `size` pixels, top row first, so `pixels` must hold at least size * size
// values. Returns false when opening, encoding or closing fails.
bool WritePng(const char* path, const std::vector<std::uint32_t>& pixels, int size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
    // libpng reports an error by jumping back to this point, so the cleanup here serves a failure
    // in any libpng call below. `row` is built before the jump point, so the return still frees
    // it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * size + x)];
            const auto i = static_cast<std::size_t>(x) * 4;
            // A pixel holds alpha in its top byte, then red, green and blue, while the PNG row
            // wants alpha last: 0x80FF2010 becomes FF 20 10 80.
            row[i + 0] = static_cast<png_byte>(p >> 16);
            row[i + 1] = static_cast<png_byte>(p >> 8);
            row[i + 2] = static_cast<png_byte>(p);
            row[i + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show up only here.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int size = window::Icon::Size;
    if (argc == 3) {
        char* end = nullptr;
        const long wanted = std::strtol(argv[2], &end, 10);
        // 0 marks a bad size for the usage check below: "64x" stops at the x, and an empty text
        // reads as 0.
        size = (*end == '\0' && wanted > 0 && wanted <= 4096) ? static_cast<int>(wanted) : 0;
    }
    if ((argc != 2 && argc != 3) || size == 0) {
        std::fprintf(stderr, "usage: icon_png OUT.png [SIZE]   (SIZE 1 to 4096, default 256)\n");
        return 2;
    }
    const auto icon = window::TitleCarIcon();
    return WritePng(argv[1], window::ScaledIcon(*icon, size), size) ? 0 : 1;
}
