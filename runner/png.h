#pragma once
// Pictures of the screen: 8-bit indexed PNG, palette entry i the default colour i, the size the
// screen's (640x480 or 320x200).

#include "screen/screen.h"

#include <filesystem>
#include <string>

namespace runner {

// Writes the picture to `path` (replacing whatever is there); on a fault returns false with a
// message. The file appears whole or not at all.
bool WritePng(const std::filesystem::path& path, const screen::Screen& screen, std::string& error);

} // namespace runner
