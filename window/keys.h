#pragma once
// The window's keys as the game takes them: a key press (SDL's key code, which follows the
// keyboard layout, its scan code, which names the place on the keyboard, and the modifier keys
// held, all as SDL numbers them) in; a key for the game, the fullscreen switch, or nothing out.
// Nothing here talks to SDL, so the tests ask without a window.
//
// Characters come from SDL's text input, which follows the layout, its dead keys and input
// methods; a press gives only the keys that send no text (Enter, the arrows, Ctrl with a
// letter, ...), so that no character arrives twice.

#include "screen/key_queue.h"

namespace window {

struct KeyPress {
    int keycode = 0;   // SDL_Keycode
    int scancode = 0;  // SDL_Scancode
    int modifiers = 0; // SDL_Keymod
};

struct KeyOutcome {
    enum class Action {
        None,             // no key: a modifier alone, a character that comes as text, ...
        Type,             // `key` goes to the game
        ToggleFullscreen, // Alt+Enter and F11, which the game does not see
    };
    Action action = Action::None;
    screen::Key key{};
};

KeyOutcome TranslateKeyPress(KeyPress press);

} // namespace window
