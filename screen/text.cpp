#include "screen/machine.h"
#include "screen/text/numbers.h"
#include "screen/text/text_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace screen {

namespace {

// Column 1 of the next row; past the last row the screen scrolls up a row and the cursor stays
// on the last.
void NextRow(Painter& painter, TextState& text) {
    text.column = 1;
    const Screen& screen = painter.screen();
    if (text.row < TextRows(screen)) {
        ++text.row;
        return;
    }
    painter.scroll_up(CellHeight(screen));
    text.row = TextRows(screen);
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
    text_.row = std::clamp(row, 1, TextRows(screen()));
    text_.column = std::clamp(column, 1, TextColumns(screen()));
}

void Machine::draw_glyph(std::uint8_t byte, int row, int column) {
    canvas_.painter.glyph(byte, {(column - 1) * CellWidth, (row - 1) * CellHeight(screen())},
                          static_cast<Colour>(text_.colour));
}

// The cursor may rest one past the last column after a ";": the next byte wraps first, so a
// line that fills the row exactly does not leave an empty row behind it.
void Machine::print_bytes(std::string_view bytes) {
    for (const char byte : bytes) {
        if (text_.column > TextColumns(screen())) NextRow(canvas_.painter, text_);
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

} // namespace screen
