#pragma once
// The page's keys as the game takes them: a key event's name or text (its `key`) and modifier
// keys in, a code page 775 byte, an extended key or the fullscreen switch out. No browser is
// needed to ask, so the tests ask natively.

#include "screen/key_queue.h"

#include <string_view>

namespace web {

struct Modifiers {
    bool ctrl = false, alt = false, meta = false;
};

struct KeyOutcome {
    enum class Action {
        Pass,             // not the game's: the browser does what it does with it
        Type,             // `key` goes to the game
        ToggleFullscreen, // Alt+Enter and F11, which the game does not see
    };
    Action action = Action::Pass;
    screen::Key key{};
};

// `key` is the event's key attribute in UTF-8: a named key ("Enter", "ArrowUp", "F5", ...) or
// the text the key types on the player's layout ("a", "Ž", ...).
KeyOutcome TranslateKey(std::string_view key, Modifiers modifiers);

} // namespace web
