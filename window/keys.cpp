#include "window/keys.h"

#include <SDL_keycode.h>
#include <array>
#include <optional>

namespace window {

namespace {

using screen::Key;
namespace keys = screen::keys;

struct Row {
    int code;
    Key key;
};

// The keys that send no text, by the key code the layout gives them.
constexpr std::array<Row, 26> NamedKeys = {{
    {SDLK_RETURN, keys::Enter},        // 13
    {SDLK_KP_ENTER, keys::Enter},      // the keypad's Enter is Enter too
    {SDLK_BACKSPACE, keys::Backspace}, // 8
    {SDLK_ESCAPE, keys::Esc},          // 27
    {SDLK_TAB, keys::Tab},             // 9
    {SDLK_UP, keys::Up},               // the arrows and the keys above them: extended keys
    {SDLK_DOWN, keys::Down},
    {SDLK_LEFT, keys::Left},
    {SDLK_RIGHT, keys::Right},
    {SDLK_HOME, keys::Home},
    {SDLK_END, keys::End},
    {SDLK_PAGEUP, keys::PgUp},
    {SDLK_PAGEDOWN, keys::PgDn},
    {SDLK_INSERT, keys::Ins},
    {SDLK_DELETE, keys::Del},
    {SDLK_F1, keys::F1}, // the function keys: extended keys
    {SDLK_F2, keys::F2},
    {SDLK_F3, keys::F3},
    {SDLK_F4, keys::F4},
    {SDLK_F5, keys::F5},
    {SDLK_F6, keys::F6},
    {SDLK_F7, keys::F7},
    {SDLK_F8, keys::F8},
    {SDLK_F9, keys::F9},
    {SDLK_F10, keys::F10},
    {SDLK_F12, keys::F12}, // F11 is the fullscreen switch
}};

// With Num Lock off the keypad is a second set of arrows and the keys above them, by place;
// with it on, its digits come as text.
constexpr std::array<Row, 10> KeypadWithoutNumLock = {{
    {SDL_SCANCODE_KP_8, keys::Up},       // 8 is up
    {SDL_SCANCODE_KP_2, keys::Down},     // 2 is down
    {SDL_SCANCODE_KP_4, keys::Left},     // 4 is left
    {SDL_SCANCODE_KP_6, keys::Right},    // 6 is right
    {SDL_SCANCODE_KP_7, keys::Home},     // 7 is Home
    {SDL_SCANCODE_KP_1, keys::End},      // 1 is End
    {SDL_SCANCODE_KP_9, keys::PgUp},     // 9 is Page Up
    {SDL_SCANCODE_KP_3, keys::PgDn},     // 3 is Page Down
    {SDL_SCANCODE_KP_0, keys::Ins},      // 0 is Insert
    {SDL_SCANCODE_KP_PERIOD, keys::Del}, // the point is Delete
}};

std::optional<Key> Find(const auto& table, int code) {
    for (const Row& row : table)
        if (row.code == code) return row.key;
    return std::nullopt;
}

// Ctrl with a letter sends no text. The letter is the layout's; on a layout whose key there is
// no Latin letter, the letter of the key's place.
std::optional<Key> WithCtrl(KeyPress press) {
    if (press.keycode >= 0 && press.keycode < 128) return keys::WithCtrl(char32_t(press.keycode));
    if (press.scancode >= SDL_SCANCODE_A && press.scancode <= SDL_SCANCODE_Z)
        return keys::WithCtrl(static_cast<char32_t>('A' + (press.scancode - SDL_SCANCODE_A)));
    return std::nullopt;
}

} // namespace

KeyOutcome TranslateKeyPress(KeyPress press) {
    using Action = KeyOutcome::Action;
    const bool enter = press.keycode == SDLK_RETURN || press.keycode == SDLK_KP_ENTER;
    if (press.keycode == SDLK_F11 || (enter && (press.modifiers & KMOD_ALT)))
        return {Action::ToggleFullscreen, {}};
    if (const auto key = Find(NamedKeys, press.keycode)) return {Action::Type, *key};
    if ((press.modifiers & KMOD_NUM) == 0)
        if (const auto key = Find(KeypadWithoutNumLock, press.scancode))
            return {Action::Type, *key};
    // Ctrl alone: with Alt or AltGr it types the layout's third letters, which come as text.
    const bool ctrl_alone = (press.modifiers & KMOD_CTRL) != 0 &&
                            (press.modifiers & (KMOD_ALT | KMOD_GUI | KMOD_MODE)) == 0;
    if (ctrl_alone)
        if (const auto key = WithCtrl(press)) return {Action::Type, *key};
    return {};
}

} // namespace window
