// Writes the game's icon at build time: as a PNG for the desktop and the page, at 256x256
// pixels or another size; "maskable", the page's icon that a phone may cut to a circle or a
// rounded square (the car within the middle three fifths, on the game's blue to the edges); or
// as the C++ source of the window's own icon (--source).
#include "tools/title_icon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <png.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Takes `size` * `size` pixels as 0xAARRGGBB, row after row from the top. A false return becomes
// exit status 1 in main.
bool WritePng(const char* path, const std::vector<std::uint32_t>& pixels, int size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Built before setjmp on purpose: a libpng error jumps back there, and a jump may not leave
    // behind a vector made after it, since its destructor would not run.
    std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
    // setjmp gives 0 at first, so this block is passed over. An error in the libpng calls below
    // comes back here with a non-zero value, and the half-written picture is removed.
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
            // PNG wants the bytes in the order red, green, blue, alpha: 0xFF0000AA is written as
            // 00 00 AA FF.
            row[i + 0] = static_cast<png_byte>(p >> 16);
            row[i + 1] = static_cast<png_byte>(p >> 8);
            row[i + 2] = static_cast<png_byte>(p);
            row[i + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show only here.
    return std::fclose(file) == 0;
}

// The window's icon as a source file: its colours, and the pixels as runs of one colour, row
// after row, decoded once when the window asks for them.
bool WriteSource(const char* path, const std::vector<std::uint32_t>& pixels, int size) {
    // Gives each colour its place in `colours`, in order of first appearance; the runs name
    // colours by that place.
    std::map<std::uint32_t, int> index;
    std::vector<std::uint32_t> colours;
    std::string runs;
    int line = 0;
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t n = 1;
        // A run's count is a 16-bit number in the generated source, so a longer stretch is split:
        // 65536 equal pixels become runs of 65535 and 1. Runs may go on from one row into the
        // next.
        while (i + n < pixels.size() && pixels[i + n] == pixels[i] && n < 65535)
            ++n;
        // The size is read before the push below, so a new colour gets exactly the index it is
        // about to take.
        const auto [at, added] = index.try_emplace(pixels[i], static_cast<int>(colours.size()));
        if (added) colours.push_back(pixels[i]);
        char run[32];
        const int length = std::snprintf(run, sizeof run, "{%zu, %d},", n, at->second);
        // `line` counts each run with one space, and 0 means at the start of a line, where no
        // space goes first.
        if (line + length > 90) runs += "\n    ", line = 0;
        if (line > 0) runs += ' ';
        runs += run;
        line += length + 1;
        i += n;
    }
    std::ofstream out(path, std::ios::binary);
    out << "// Made by icon_png --source at build time: the title car, as the desktop's icon.\n"
        << "#include \"window/title_icon.h\"\n\n#include <array>\n\nnamespace window {\n\n"
        << "namespace {\n\nstruct Run {\n    std::uint16_t count;\n    std::uint8_t colour;\n};\n\n"
        << "constexpr std::uint32_t Colours[] = {";
    for (std::size_t c = 0; c < colours.size(); ++c) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08Xu", colours[c]);
        out << (c ? ", " : "") << hex;
    }
    // The runs add up to `size` * `size` pixels, and the generated static_assert ties that to
    // TitleIconSize, so the decoder fills its array exactly.
    out << "};\n\nconstexpr Run Runs[] = {\n    " << runs << "\n};\n\n} // namespace\n\n"
        << "static_assert(TitleIconSize == " << size << ");\n\n"
        << "std::span<const std::uint32_t> TitleIcon() {\n"
        << "    static const auto pixels = [] {\n"
        << "        std::array<std::uint32_t, TitleIconSize * TitleIconSize> argb{};\n"
        << "        std::size_t at = 0;\n"
        << "        for (const Run& run : Runs)\n"
        << "            for (int i = 0; i < run.count; ++i)\n"
        << "                argb[at++] = Colours[run.colour];\n"
        << "        return argb;\n"
        << "    }();\n"
        << "    return pixels;\n}\n\n} // namespace window\n";
    // Closed before the test, so that a failed last flush is caught too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", path);
        std::remove(path);
        return false;
    }
    return true;
}

// The car, whole factors only, centred on opaque blue: every shape a mask may take keeps it.
std::vector<std::uint32_t> Maskable(const icon::Icon& title_car, int size) {
    constexpr std::uint32_t Blue = 0xFF0000AA;
    // Rounded down: 192 gives a car square of 115 with its corner at 38. Below 27 it comes to less
    // than 16, which IconAt answers with nothing.
    const int inner = size * 3 / 5;
    const std::vector<std::uint32_t> car = icon::IconAt(title_car, inner);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, Blue);
    if (car.empty()) return {};
    const int at = (size - inner) / 2;
    for (int y = 0; y < inner; ++y) {
        for (int x = 0; x < inner; ++x) {
            const std::uint32_t p = car[static_cast<std::size_t>(y * inner + x)];
            // Clear pixels of the car's square are skipped, leaving the blue, so the result has no
            // transparency.
            if (p >> 24 != 0) pixels[static_cast<std::size_t>((at + y) * size + at + x)] = p;
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    const bool source = argc == 3 && std::strcmp(argv[1], "--source") == 0;
    const bool maskable = argc == 4 && std::string_view(argv[3]) == "maskable";
    // With the word dropped from the count, the size is read just as for a plain PNG.
    if (maskable) --argc;
    int size = icon::Icon::Size;
    if (argc == 3 && !source) {
        char* end = nullptr;
        const long wanted = std::strtol(argv[2], &end, 10);
        // 0 marks a bad size: trailing text as in "64px", or a number out of range. The usage test
        // below catches it.
        size = (*end == '\0' && wanted >= 16 && wanted <= 4096) ? static_cast<int>(wanted) : 0;
    }
    if ((argc != 2 && argc != 3) || size == 0) {
        std::fprintf(stderr, "usage: icon_png OUT.png [SIZE [maskable]] | icon_png --source OUT.cpp"
                             "   (SIZE 16 to 4096, default 256; maskable from 27)\n");
        return 2;
    }
    const auto car = icon::TitleCarIcon();
    if (car->empty) {
        std::fprintf(stderr, "icon_png: the title car drew nothing\n");
        return 1;
    }
    const auto pixels = maskable ? Maskable(*car, size) : icon::IconAt(*car, size);
    // Reached by a maskable size from 16 to 26, which passed the range test above.
    if (pixels.empty()) {
        std::fprintf(stderr, "icon_png: no icon of %d pixels\n", size);
        return 2;
    }
    return (source ? WriteSource(argv[2], pixels, size) : WritePng(argv[1], pixels, size)) ? 0 : 1;
}
