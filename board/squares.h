#pragma once
// The squares the game gives a meaning to: where a car enters the board, where it reaches home,
// the rest square that holds it a turn, and the shortcut and setback squares that move it on at
// once. The board picture, the car tokens, the track and the turns all read them from here.

#include "screen/framebuffer.h"

#include <array>

namespace game {

// A square's cell: the centre of its 20 x 20 outline, in the board's 320 x 200 pixels.
struct Cell {
    float x, y;
};

inline bool IsAt(Cell cell, float x, float y) {
    return x == cell.x && y == cell.y;
}

// A special square: its cell and track position, the colour of its inside, that inside corner
// to corner as it is filled, and the position a car landing on it moves on to (0: it stays).
struct SpecialSquare {
    Cell cell;
    float position;
    int colour;
    float x1, y1, x2, y2;
    float jump_to;
};

namespace squares {

// Every plain square's inside.
inline constexpr int PlainColour = screen::colour::Cyan;

// Track position 0, where a car enters on a six.
inline constexpr Cell Start{50, 120};
// In the dice panel, where the winner's car is drawn once it is past the last square.
inline constexpr Cell Home{30, 160};

inline constexpr SpecialSquare Rest{{50, 60}, 45, screen::colour::Yellow, 41, 69, 59, 51, 0};
inline constexpr SpecialSquare Shortcut{{270, 120}, 11, screen::colour::Green, 261, 111, 279,
                                        129,        23};
inline constexpr SpecialSquare Setback{{110, 160}, 77, screen::colour::Red, 101, 151, 119, 169, 65};

inline constexpr std::array<SpecialSquare, 3> Special = {Rest, Shortcut, Setback};

} // namespace squares

} // namespace game
