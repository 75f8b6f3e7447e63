#pragma once
// The page's keys as the game takes them: a key event's name or text (its `key`) and modifier
// keys in, a code page 775 byte, an extended key or the fullscreen switch out; and the text that
// reaches the page's text field from an input method, an on-screen keyboard or a paste. No
// browser is needed to ask, so the tests ask natively.

#include "screen/key_queue.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace web {

struct Modifiers {
    bool ctrl = false, alt = false, meta = false;
    bool shift = false; // only Ctrl+Shift is the browser's; Shift alone types the letter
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

// What an input event on the text field does.
enum class Edit {
    Insert,         // inserts its text (typed, composed, pasted, dropped)
    LineBreak,      // Enter
    DeleteBackward, // Backspace
};

// The page's two sources of keys, key events and the text field's input events, merged so that
// each character arrives once. A key event that carries a character is taken at once; one that
// belongs to an input method's composition, or names no key ("Unidentified", "Process"), is left
// to the text it results in. Some on-screen keyboards send both a key event and an input event
// for one character: until the key is released, the text it typed is the key's and not another.
class KeySources {
  public:
    // A keydown. `composing`: the event is part of an input method's composition (its
    // isComposing, or the key code 229 that browsers give such events).
    KeyOutcome key_down(std::string_view key, Modifiers modifiers, bool composing);
    void key_up() { pending_.reset(); }

    // An input event's edit, with its text for an insertion (UTF-8): one key per character,
    // those the code page lacks dropped. Pushes them onto `keys`; returns how many.
    std::size_t input(Edit edit, std::string_view text, screen::KeyQueue& keys);
    // The same, handing each key to `type`, which returns whether it was taken.
    std::size_t input(Edit edit, std::string_view text,
                      const std::function<bool(screen::Key)>& type);

  private:
    std::optional<screen::Key> pending_; // typed by the key still held
};

} // namespace web
