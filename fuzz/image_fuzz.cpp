// Any bytes at all as a picture for PUT, at any place, on the small screen: it must never write
// outside the screen, and a picture GET takes back must be what PUT put.
#include "headless/headless_backend.h"
#include "screen/machine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static headless::HeadlessBackend backend({}, 0);
    static auto machine = std::make_unique<screen::Machine>(backend);
    static std::array<std::uint8_t, 4 + 200 * 4 * 40> back;
    if (size < 8) return 0;
    std::int32_t at[2];
    std::memcpy(at, data, sizeof at);
    const std::span<const std::uint8_t> picture(data + 8, size - 8);

    machine->SCREEN(12);
    machine->SCREEN(7);
    const float x = float(at[0] % 400), y = float(at[1] % 300);
    machine->PUT(x, y, picture);

    const auto& s = machine->framebuffer();
    if (std::any_of(s.pixels.begin() + s.width * s.height, s.pixels.end(),
                    [](auto p) { return p != 0; }))
        std::abort();

    // A picture that lies whole on the screen comes back byte for byte, but for the bits past
    // its right edge, which GET leaves 0.
    if (picture.size() < 4) return 0;
    const int width = picture[0] | picture[1] << 8, height = picture[2] | picture[3] << 8;
    if (width == 0 || height == 0 || x < 0 || y < 0 || x + float(width) > 320 ||
        y + float(height) > 200 || picture.size() < screen::Machine::image_bytes(width, height))
        return 0;
    if (!machine->GET(x, y, x + float(width - 1), y + float(height - 1), back)) std::abort();
    const std::size_t plane_bytes = (std::size_t(width) + 7) / 8;
    const auto last_mask = static_cast<std::uint8_t>(0xFF << ((8 - width % 8) % 8));
    for (std::size_t i = 0; i < screen::Machine::image_bytes(width, height); ++i) {
        const bool last = i >= 4 && (i - 4) % plane_bytes == plane_bytes - 1;
        const std::uint8_t mask = last ? last_mask : 0xFF;
        if ((back[i] & mask) != (picture[i] & mask)) std::abort();
    }
    return 0;
}
