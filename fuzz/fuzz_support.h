#pragma once
// What the harnesses share: the fuzzer's bytes turned into arguments, and the checks that must
// hold after any statement, whatever it was given.

#include "screen/framebuffer.h"
#include "screen/machine.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

inline void Require(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// The fuzzer's bytes, taken from the front; once they run dry every value is 0.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | byte();
        return w;
    }

    // Small numbers most of the time, the edges of the screen and of the types often, and any
    // bit pattern at all now and then: infinities, NaNs and subnormals included.
    float number() {
        static constexpr std::array<float, 24> Edges = {
            0.0f,
            -0.0f,
            0.5f,
            1.5f,
            2.5f,
            -0.5f,
            -1.0f,
            199.5f,
            200.0f,
            319.5f,
            320.0f,
            479.5f,
            480.0f,
            639.5f,
            640.0f,
            -640.0f,
            16777216,
            3.0e7f,
            -3.0e7f,
            2.2e9f,
            -2.2e9f,
            std::numeric_limits<float>::max(),
            std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN(),
        };
        const std::uint8_t kind = byte();
        switch (kind % 8) {
        case 0:
            return -std::numeric_limits<float>::infinity();
        case 1:
        case 2:
            return Edges[byte() % Edges.size()];
        case 3:
            return std::bit_cast<float>(word());
        case 4:
            return static_cast<float>(static_cast<std::int16_t>(byte() << 8 | byte())) / 4;
        default:
            return static_cast<float>(byte()) * (kind & 0x80 ? -1.0f : 2.5f);
        }
    }

    int integer() {
        const std::uint8_t kind = byte();
        switch (kind % 4) {
        case 0:
            return static_cast<int>(word());
        case 1:
            return -static_cast<int>(byte());
        default:
            return byte();
        }
    }

    // Up to `most` of the bytes that remain.
    std::string_view text(std::size_t most) {
        const std::size_t length =
            std::min<std::size_t>(byte() % (most + 1), size_ - std::min(at_, size_));
        const std::string_view t(reinterpret_cast<const char*>(data_ + std::min(at_, size_)),
                                 length);
        at_ += length;
        return t;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The framebuffer and the state every statement hands on: the mode's shape unchanged, nothing drawn
// in the part of the 640x480 array that the 320x200 mode leaves unused, every pixel a colour,
// and the graphics and text state within their ranges.
//
// The checks themselves are kept out of the coverage the fuzzer steers by: they are the same for
// every input, and counting their comparisons would cost more than the statements they check.
#if defined(__clang__)
#define DICE_FUZZ_UNCOUNTED __attribute__((no_sanitize("coverage")))
#else
#define DICE_FUZZ_UNCOUNTED
#endif

DICE_FUZZ_UNCOUNTED inline void RequireSaneMachine(const screen::Machine& machine) {
    const screen::Framebuffer& s = machine.framebuffer();
    Require((s.mode == 12 && s.width == 640 && s.height == 480) ||
                (s.mode == 7 && s.width == 320 && s.height == 200),
            "the mode and its size agree");
    const std::size_t used = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    const screen::Colour* pixels = s.pixels.data();
    unsigned above = 0, outside = 0;
    for (std::size_t i = 0; i < used; ++i)
        above |= pixels[i];
    for (std::size_t i = used; i < s.pixels.size(); ++i)
        outside |= pixels[i];
    Require(above < 16, "every pixel is a colour 0..15");
    Require(outside == 0, "nothing is drawn outside the mode's screen");
    const screen::GraphicsState& g = machine.graphics();
    Require(g.colour >= 0 && g.colour <= 15, "the current colour is 0..15");
    Require(g.scale >= 0 && g.scale <= 255, "DRAW's scale is none or 1..255");
    Require(g.angle >= -360 && g.angle <= 360, "DRAW's angle is -360..360");
    Require(g.pen_fraction_x >= 0 && g.pen_fraction_x < 256 && g.pen_fraction_y >= 0 &&
                g.pen_fraction_y < 256,
            "the pen's fractions are 0..255");
    const screen::TextState& t = machine.text();
    Require(t.colour >= 0 && t.colour <= 15, "the text colour is 0..15");
    Require(t.row >= 1 && t.row <= s.height / (s.mode == 12 ? 16 : 8) && t.column >= 1 &&
                t.column <= s.width / 8 + 1, // after a ";" the cursor may rest past the last
            "the text cursor stands on the screen");
}

} // namespace fuzz
