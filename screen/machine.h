#pragma once
// The machine: the platform's statements under their own names, over its framebuffer and the
// painter that draws on it, with the graphics and text state the statements share, the type-ahead
// buffer, the random generator and the speaker.
//
// Every statement takes its coordinates as the single-precision numbers the game computes and
// rounds them to the nearest pixel, half to even; the painter cuts off what falls off the
// screen.

#include "screen/backend.h"
#include "screen/framebuffer.h"
#include "screen/key_queue.h"
#include "screen/painter/painter.h"
#include "screen/poll_count.h"
#include "screen/sound/music.h"
#include "screen/text/text_value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace screen {

// The optional shape of LINE: a plain line, the four sides of a box (B), or a filled box (BF).
enum class LineShape { Line, Box, FilledBox };

// The optional arguments of CIRCLE, by name: m.CIRCLE(x, y, r, c, {.start = 0, .end = 4.6f}).
struct CircleArc {
    // Each left out by default, so that a call may name only the arguments it gives.
    std::optional<float> start = {}; // radians; negative adds a line from the centre to this end
    std::optional<float> end = {};
    std::optional<float> aspect = {}; // default 213/256 in SCREEN 7, 1 in SCREEN 12
};

// Where PRINT leaves the cursor: after the text (a trailing ";"), or on the next row.
enum class PrintEnd { NewLine, Stay };

// The statement that took a key, for whoever watches the reads (the runner's trace).
enum class Statement { INPUT, LINE_INPUT, INKEY };

class ReadObserver {
  public:
    virtual ~ReadObserver() = default;
    // A blocking read (INPUT$ or LINE INPUT) is about to wait for its first key.
    virtual void blocking_read_starts() = 0;
    // A key has been taken by INPUT$ or INKEY$; empty_polls counts the INKEY$ polls that found
    // no key since the previous key or line was taken.
    virtual void key_taken(Statement statement, Key key, std::uint64_t empty_polls) = 0;
    // LINE INPUT has taken a line (Enter not included).
    virtual void line_taken(const Text& line) = 0;
};

// The graphics state that statements share and hand on to one another.
struct GraphicsState {
    int point_x = 320, point_y = 240; // the current point
    int colour = 15;                  // the current colour
    int scale = 0;                    // DRAW's S: 0 means none (one pixel a unit)
    int angle = 0;                    // DRAW's TA, degrees
    int pen_fraction_x = 128;         // DRAW's pen within the current pixel, in 1/256
    int pen_fraction_y = 128;

    // A statement that uses a point makes it the current point, the pen in its middle.
    void use_point(Point point) {
        point_x = point.x;
        point_y = point.y;
        pen_fraction_x = pen_fraction_y = 128;
    }
};

struct TextState {
    int row = 1, column = 1; // the cursor, counting from 1
    int colour = 15;
};

class Machine {
  public:
    explicit Machine(Backend& backend);
    // The machine as `from` left it (its framebuffer, its state, the keys waiting in its buffer),
    // on a backend of its own, which it connects; `from` keeps its backend and its buffer.
    Machine(const Machine& from, Backend& backend);
    Machine& operator=(const Machine&) = delete;

    // --- graphics (graphics_statements.cpp) ---
    void SCREEN(int number); // 12 or 7
    void CLS();
    void PSET(float x, float y, int colour);
    void PSET(float x, float y); // in the current colour
    void LINE(float x1, float y1, float x2, float y2, int colour,
              LineShape shape = LineShape::Line);
    void CIRCLE(float x, float y, float radius, int colour, CircleArc arc = {});
    void PAINT(float x, float y, int paint, int border);
    void PAINT(float x, float y, int paint) { PAINT(x, y, paint, paint); }
    void DRAW(std::string_view script);
    // GET stores the rectangle in the planar layout: 16-bit width, 16-bit height, then per row
    // four colour planes (bit 0 first) of ceil(width/8) bytes, the leftmost pixel in the high bit.
    // Returns false (and stores nothing) when the rectangle is off the screen or the buffer is too
    // small.
    bool GET(float x1, float y1, float x2, float y2, std::span<std::uint8_t> buffer);
    // PUT with the PSET action: the picture replaces the screen under it, top left at (x, y).
    void PUT(float x, float y, std::span<const std::uint8_t> buffer);
    static std::size_t image_bytes(int width, int height);

    // --- text (text_statements.cpp) ---
    void COLOR(int colour);
    void LOCATE(int row, int column);
    void PRINT(std::string_view text, PrintEnd end = PrintEnd::NewLine);
    void PRINT(float number, PrintEnd end = PrintEnd::NewLine);

    // --- keyboard (keyboard_statements.cpp) ---
    Text INKEY(); // "" at once when no key waits
    Text INPUT(); // INPUT$(1): waits for one key, no echo
    void LINE_INPUT(std::string_view prompt, Text& into);

    // --- text functions (text_statements.cpp) ---
    static Text UCASE(const Text& text);
    static float VAL(std::string_view text);
    static int LEN(const Text& text) { return static_cast<int>(text.size()); }
    static Text CHR(int code);

    // --- random numbers and time (time_statements.cpp) ---
    float RND();
    void RANDOMIZE(double seed);
    double TIMER();
    // The runner seeds from its --seed: RANDOMIZE then ignores the clock's value.
    void fix_seed(double seed) { fixed_seed_ = seed; }

    // --- sound (sound_statements.cpp) ---
    void PLAY(std::string_view music);

    [[noreturn]] void END(); // machine.cpp

    // --- pace points: where the game's animations meet the clock (time_statements.cpp) ---
    // Shows the screen and waits for the next tick of a clock running at `rate` ticks a second.
    void frame(float rate);
    // Shows the screen and waits this many seconds.
    void pause(float seconds);

    // --- for the front ends ---
    const Framebuffer& framebuffer() const { return canvas_.framebuffer; }
    const GraphicsState& graphics() const { return graphics_; }
    const TextState& text() const { return text_; }
    void set_observer(ReadObserver* observer) { observer_ = observer; }
    // Shows the screen if anything has been drawn since it was last shown.
    void show();

  private:
    friend struct TestDoor; // tests/test_door.h

    // Only the copy onto another backend may copy: a plain copy would share the backend.
    Machine(const Machine&) = default;

    void reset_graphics_state();
    Key read_key(); // blocking
    void hear(std::span<const std::int16_t> samples);
    void print_bytes(std::string_view bytes);
    void draw_glyph(std::uint8_t byte, int row, int column);

    Backend* backend_;
    // The framebuffer and the painter that draws on it; a copy of the machine draws on its own.
    struct Canvas {
        Canvas() = default;
        Canvas(const Canvas& other)
            : framebuffer(other.framebuffer), painter(other.painter, framebuffer) {}
        Canvas& operator=(const Canvas&) = delete;
        Framebuffer framebuffer;
        Painter painter{framebuffer};
    };
    Canvas canvas_;
    GraphicsState graphics_;
    TextState text_;
    // The type-ahead buffer, connected to the backend from the start.
    KeyQueue keys_;
    ReadObserver* observer_ = nullptr;
    PollCount empty_polls_;
    double next_tick_ = 0;
    double silent_until_ = 0; // without a speaker, the notes still take their time
    std::uint64_t random_state_ = 0x853C49E6748FEA9Bu; // RND before any RANDOMIZE
    std::optional<double> fixed_seed_;
    MusicSettings music_;
    // PLAY hands the speaker its samples from here, a chunk at a time.
    std::array<std::int16_t, 1024> sound_chunk_{};
};

// Rounds a single-precision coordinate to the nearest whole pixel, half to even, held within a
// range wide enough for any drawing and safe from overflow.
int ToPixel(float value);
// A colour number as the screen takes it: above 15 counts as 15, below 0 as 0.
Colour ToColour(int colour);

} // namespace screen
