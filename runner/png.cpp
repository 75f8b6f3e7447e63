#include "runner/png.h"

#include "runner/output_file.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace runner {

namespace {

// libpng's faults come back as a failed write, said once by the caller: the library prints
// nothing of its own.
[[noreturn]] void Fault(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void Warning(png_structp, png_const_charp) {}

// libpng reports its faults by longjmp, so this frame holds nothing that needs destroying.
bool Encode(std::FILE* file, const screen::Screen& screen) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fault, Warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, screen::Palette.size()> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i].red = static_cast<png_byte>(screen::Palette[i] >> 16);
        palette[i].green = static_cast<png_byte>(screen::Palette[i] >> 8);
        palette[i].blue = static_cast<png_byte>(screen::Palette[i]);
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y)
        png_write_row(png, const_cast<png_bytep>(screen.row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, const screen::Screen& screen, std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    if (!Encode(file.stream(), screen)) {
        error = "cannot write " + file.shown();
        return false;
    }
    return file.commit(error);
}

} // namespace runner
