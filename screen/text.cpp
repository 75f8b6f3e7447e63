#include "screen/machine.h"

namespace screen {

// TODO(text): glyphs from the console fonts, the number format, scrolling.
void Machine::COLOR(int colour) { text_.colour = ToColour(colour); }

void Machine::LOCATE(int row, int column) {
    text_.row = row;
    text_.column = column;
}

void Machine::PRINT(std::string_view text, PrintEnd end) {
    text_.column += static_cast<int>(text.size());
    if (end == PrintEnd::NewLine) {
        text_.row += 1;
        text_.column = 1;
    }
    dirty_ = true;
}

void Machine::PRINT(float number, PrintEnd end) {
    (void)number;
    PRINT(std::string_view("   "), end);
}

} // namespace screen
