/*
 * Writes a framebuffer as a palette PNG through libpng. WritePng opens an OutputFile, has
 * EncodePng fill its stream and commits it once the picture is complete. A fault inside libpng
 * jumps back into Encode, which frees the library's structures and returns false; the Encoder
 * record then tells exhausted memory from a failed write.
 */
#include "runner/png.h"

#include "runner/output_file.h"

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace runner {

namespace {

// What the encoder's callbacks share: the memory to take and whether it ran out.
struct Encoder {
    const PngMemory& memory;
    bool ran_out = false;
};

// libpng's faults come back as a failed write, said once by the caller: the library prints
// nothing of its own.
[[noreturn]] void Fault(png_structp png, png_const_charp) {
    // Lands at the setjmp in Encode. libpng requires that its error handler not return.
    png_longjmp(png, 1);
}
void Warning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    auto* encoder = static_cast<Encoder*>(png_get_mem_ptr(png));
    void* memory = encoder->memory.allocate(size);
    // Noted here because Fault drops libpng's message, and the cause could not be told afterwards.
    if (memory == nullptr) encoder->ran_out = true;
    return memory;
}

void Release(png_structp png, png_voidp memory) {
    static_cast<Encoder*>(png_get_mem_ptr(png))->memory.release(memory);
}

// libpng reports its faults by longjmp, so this frame holds nothing that needs destroying.
bool Encode(std::FILE* file, const screen::Framebuffer& framebuffer, Encoder& encoder) {
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fault, Warning,
                                                &encoder, Allocate, Release);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns 0 when first called and nonzero after a jump from Fault. png and info are set
    // before it and left unchanged until they are destroyed, so both still hold their values after
    // a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(framebuffer.width),
                 static_cast<png_uint_32>(framebuffer.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, screen::Palette.size()> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The colours are packed as 0xRRGGBB, and the cast keeps the low 8 bits: 0xAA5500 gives
        // red 0xAA, green 0x55, blue 0x00.
        palette[i].red = static_cast<png_byte>(screen::Palette[i] >> 16);
        palette[i].green = static_cast<png_byte>(screen::Palette[i] >> 8);
        palette[i].blue = static_cast<png_byte>(screen::Palette[i]);
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // At 8 bits a pixel, a row is width bytes, each an index into the palette above.
    for (int y = 0; y < framebuffer.height; ++y)
        png_write_row(png, const_cast<png_bytep>(framebuffer.row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

PngEncoded EncodePng(std::FILE* file, const screen::Framebuffer& framebuffer,
                     const PngMemory& memory) {
    Encoder encoder{memory};
    if (Encode(file, framebuffer, encoder)) return PngEncoded::Written;
    return encoder.ran_out ? PngEncoded::OutOfMemory : PngEncoded::WriteFailed;
}

bool WritePng(const std::filesystem::path& path, const screen::Framebuffer& framebuffer,
              std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    // Cleared so that a value left by some earlier call is not reported as the reason; if it is
    // still 0 after a failure, the message gives none.
    errno = 0;
    switch (EncodePng(file.stream(), framebuffer)) {
    case PngEncoded::Written:
        return file.commit(error);
    case PngEncoded::OutOfMemory:
        error = "cannot write " + file.shown() + ": out of memory";
        return false;
    case PngEncoded::WriteFailed:
        break;
    }
    // Saved before the message is built, as the string work may change errno.
    const int fault = errno;
    error = "cannot write " + file.shown() +
            (fault != 0 ? ": " + std::string(std::strerror(fault)) : "");
    return false;
}

} // namespace runner
