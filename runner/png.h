#pragma once
// Pictures of the screen: 8-bit indexed PNG, palette entry i the default colour i, the size the
// framebuffer's (640x480 or 320x200).

#include "screen/framebuffer.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace runner {

// Writes the picture to `path` as an output file (runner/output_file.h); on a fault returns
// false with a message.
bool WritePng(const std::filesystem::path& path, const screen::Framebuffer& framebuffer,
              std::string& error);

// Where the encoder takes its memory from: the C library's, unless a test puts its own in place.
struct PngMemory {
    void* (*allocate)(std::size_t) = std::malloc;
    void (*release)(void*) = std::free;
};

enum class PngEncoded { Written, OutOfMemory, WriteFailed };

// Encodes the picture into an open file.
PngEncoded EncodePng(std::FILE* file, const screen::Framebuffer& framebuffer,
                     const PngMemory& memory = {});

} // namespace runner
