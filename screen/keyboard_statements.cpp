#include "screen/machine.h"
#include "screen/text/text_grid.h"

namespace screen {

namespace {
Text KeyText(Key key) {
    Text text;
    if (key.extended) text.push_back('\0');
    text.push_back(static_cast<char>(key.byte));
    return text;
}
} // namespace

Key Machine::read_key() {
    while (keys_.empty())
        backend_->take_keys(Wait::UntilKey);
    return *keys_.pop();
}

// What the program drew is on the screen before the keyboard is looked at, also when a key
// typed ahead is already waiting: a die stopped by such a key has shown the value it stops at.
Text Machine::INKEY() {
    show();
    if (keys_.empty()) backend_->take_keys(Wait::Poll);
    auto key = keys_.pop();
    if (!key) {
        empty_polls_.add();
        return {};
    }
    if (observer_) observer_->key_taken(Statement::INKEY, *key, empty_polls_.value());
    empty_polls_.reset();
    return KeyText(*key);
}

Text Machine::INPUT() {
    show();
    if (observer_) observer_->blocking_read_starts();
    const Key key = read_key();
    if (observer_) observer_->key_taken(Statement::INPUT, key, 0);
    empty_polls_.reset();
    return KeyText(key);
}

// Echo goes where PRINT would put it, wrapping and scrolling alike. Backspace steps back over
// the echo the way it came, so an echo that wrapped is taken back from the row above.
void Machine::LINE_INPUT(std::string_view prompt, Text& into) {
    PRINT(prompt, PrintEnd::Stay);
    show();
    if (observer_) observer_->blocking_read_starts();
    Text line;
    const auto unecho = [this] {
        if (text_.column > 1) {
            --text_.column;
        } else if (text_.row > 1) {
            --text_.row;
            text_.column = TextColumns(framebuffer());
        } else {
            return; // the echo has scrolled off the top: nothing left to erase
        }
        draw_glyph(' ', text_.row, text_.column);
    };
    for (;;) {
        const Key key = read_key();
        if (key.extended) continue;
        if (key.byte == 13) break;
        if (key.byte == 8) {
            if (line.empty()) continue;
            line.pop_back();
            unecho();
        } else if (key.byte == 27) {
            for (; !line.empty(); line.pop_back())
                unecho();
        } else if (key.byte >= 32 && line.push_back(static_cast<char>(key.byte))) {
            print_bytes(line.view().substr(line.size() - 1));
        }
        show();
    }
    if (observer_) observer_->line_taken(line);
    empty_polls_.reset();
    into = line;
    PRINT(std::string_view{});
}

} // namespace screen
