#include "screen/machine.h"
#include "screen/text/command_reader.h"
#include "screen/text/numbers.h"
#include "screen/text/text_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace screen {

namespace {

// Column 1 of the next row; past the last row the screen scrolls up a row and the cursor stays
// on the last.
void NextRow(Painter& painter, TextState& text) {
    text.column = 1;
    const Framebuffer& framebuffer = painter.framebuffer();
    if (text.row < TextRows(framebuffer)) {
        ++text.row;
        return;
    }
    painter.scroll_up(CellHeight(framebuffer));
    text.row = TextRows(framebuffer);
}

// A number as PRINT shows it: the sign place, the digits, and one blank after them. Whole
// values show every digit and no point; others show the shortest form that reads back as the
// same single-precision value. Returns the length written into `out`. (A whole value past 2^24
// shows the exact digits of the float it is, as 1e20 shows 100000002004087734272.)
std::size_t FormatNumber(float number, std::span<char, 64> out) {
    char* first = out.data();
    char* const last = out.data() + out.size() - 1; // room for the trailing blank
    *first++ = std::signbit(number) && !std::isnan(number) && number != 0 ? '-' : ' ';
    const float magnitude = std::fabs(number);
    if (std::isnan(magnitude)) {
        first = std::copy_n("nan", 3, first);
    } else if (std::isinf(magnitude)) {
        first = std::copy_n("inf", 3, first);
    } else {
        const bool whole = magnitude == std::trunc(magnitude);
        char* const end =
            whole ? WriteFixed(first, last, magnitude) : WriteShortest(first, last, magnitude);
        if (end) first = end; // always: 62 places hold any float's digits
    }
    *first++ = ' ';
    return static_cast<std::size_t>(first - out.data());
}

} // namespace

// The text colour only. The drawing colour stays the last one a drawing statement gave; a CLS
// is what hands the text colour over to it.
void Machine::COLOR(int colour) {
    text_.colour = ToColour(colour);
}

// A cursor off the screen would write outside it, so it is held on the screen.
void Machine::LOCATE(int row, int column) {
    text_.row = std::clamp(row, 1, TextRows(framebuffer()));
    text_.column = std::clamp(column, 1, TextColumns(framebuffer()));
}

void Machine::draw_glyph(std::uint8_t byte, int row, int column) {
    canvas_.painter.glyph(byte, {(column - 1) * CellWidth, (row - 1) * CellHeight(framebuffer())},
                          static_cast<Colour>(text_.colour));
}

// The cursor may rest one past the last column after a ";": the next byte wraps first, so a
// line that fills the row exactly does not leave an empty row behind it.
void Machine::print_bytes(std::string_view bytes) {
    for (const char byte : bytes) {
        if (text_.column > TextColumns(framebuffer())) NextRow(canvas_.painter, text_);
        draw_glyph(static_cast<std::uint8_t>(byte), text_.row, text_.column);
        ++text_.column;
    }
}

void Machine::PRINT(std::string_view text, PrintEnd end) {
    print_bytes(text);
    if (end == PrintEnd::NewLine) NextRow(canvas_.painter, text_);
}

void Machine::PRINT(float number, PrintEnd end) {
    std::array<char, 64> digits{};
    PRINT(std::string_view(digits.data(), FormatNumber(number, digits)), end);
}

Text Machine::UCASE(const Text& text) {
    Text upper = text;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    return upper;
}

// The number is first marked out by the grammar here, then read by ReadNumber in place: it is
// exact for any number of digits, rounds once, straight to single precision, needs no copy
// and no terminator, and does not depend on the locale.
float Machine::VAL(std::string_view text) {
    CommandReader in(text, CommandReader::Blanks::Kept);
    in.skip_blanks();
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') negative = in.take() == '-';
    const std::size_t begin = in.position();

    // Digits with at most one point; the decimal exponent of the leading significant digit is
    // kept to tell an overflow from an underflow.
    int digits = 0;
    bool point = false, significant = false;
    long magnitude = 0;
    for (;; in.take()) {
        const char ch = in.peek();
        if (ch == '.' && !point) {
            point = true;
        } else if (in.at_digit()) {
            ++digits;
            if (ch != '0') significant = true;
            if (!point && significant) ++magnitude;
            if (point && !significant) --magnitude;
        } else {
            break;
        }
        magnitude = std::clamp(magnitude, -100000L, 100000L);
    }
    if (digits == 0) return 0;

    // An exponent counts only with digits; without them the number ends before the E.
    long exponent = 0;
    if (in.peek() == 'E') {
        CommandReader e = in;
        e.take();
        bool exponent_negative = false;
        if (e.peek() == '+' || e.peek() == '-') exponent_negative = e.take() == '-';
        if (const auto value = e.digits(100000)) {
            exponent = static_cast<long>(exponent_negative ? -*value : *value);
            in = e;
        }
    }

    float value = 0;
    const char* first = text.data() + begin;
    const char* const last = text.data() + in.position();
    const auto [end, result] = ReadNumber(first, last, value);
    if (result == NumberRead::Result::OutOfRange)
        value =
            significant && magnitude + exponent > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (result != NumberRead::Result::Ok || end != last)
        return 0; // cannot happen: the span was checked above
    return negative ? -value : value;
}

Text Machine::CHR(int code) {
    Text text;
    text.push_back(static_cast<char>(code & 0xFF));
    return text;
}

} // namespace screen
