// The window's key presses as the game takes them.
#include "window/keys.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

using screen::Key;
using window::KeyOutcome;
using window::KeyPress;
using window::TranslateKeyPress;
using Action = KeyOutcome::Action;

struct Pressed {
    const char* what;
    KeyPress press;
    Key expected;
};

KeyPress Code(int keycode, int modifiers = KMOD_NONE) {
    return {keycode, SDL_SCANCODE_UNKNOWN, modifiers};
}

TEST(WindowKeys, KeysWithoutTextAndCtrlLetters) {
    const Pressed cases[] = {
        {"Enter", Code(SDLK_RETURN), Key::character(13)},
        {"keypad Enter", Code(SDLK_KP_ENTER), Key::character(13)},
        {"Backspace", Code(SDLK_BACKSPACE), Key::character(8)},
        {"Esc", Code(SDLK_ESCAPE), Key::character(27)},
        {"Tab", Code(SDLK_TAB), Key::character(9)},
        {"Up", Code(SDLK_UP), Key::scan(72)},
        {"Down", Code(SDLK_DOWN), Key::scan(80)},
        {"Left", Code(SDLK_LEFT), Key::scan(75)},
        {"Right", Code(SDLK_RIGHT), Key::scan(77)},
        {"Home", Code(SDLK_HOME), Key::scan(71)},
        {"End", Code(SDLK_END), Key::scan(79)},
        {"PgUp", Code(SDLK_PAGEUP), Key::scan(73)},
        {"PgDn", Code(SDLK_PAGEDOWN), Key::scan(81)},
        {"Ins", Code(SDLK_INSERT), Key::scan(82)},
        {"Del", Code(SDLK_DELETE), Key::scan(83)},
        {"F1", Code(SDLK_F1), Key::scan(59)},
        {"F10", Code(SDLK_F10), Key::scan(68)},
        {"F12", Code(SDLK_F12), Key::scan(134)},
        // Ctrl with a letter, as a PC keyboard gives it, Shift or Caps Lock or not.
        {"Ctrl+A", Code(SDLK_a, KMOD_LCTRL), Key::character(1)},
        {"Ctrl+Shift+A", Code(SDLK_a, KMOD_RCTRL | KMOD_LSHIFT), Key::character(1)},
        {"Ctrl+Z", Code(SDLK_z, KMOD_LCTRL | KMOD_CAPS), Key::character(26)},
        {"Ctrl+[", Code(SDLK_LEFTBRACKET, KMOD_LCTRL), Key::character(27)},
        // A layout with no Latin letter on the key: the letter of its place.
        {"Ctrl+ф", {0x0444, SDL_SCANCODE_A, KMOD_LCTRL}, Key::character(1)},
        // Num Lock off: the keypad by place; the digits of a keypad with it on come as text.
        {"keypad 8", {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE}, Key::scan(72)},
        {"keypad 1", {SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE}, Key::scan(79)},
        {"keypad point", {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE}, Key::scan(83)},
    };
    for (const Pressed& pressed : cases) {
        const KeyOutcome outcome = TranslateKeyPress(pressed.press);
        EXPECT_EQ(outcome.action, Action::Type) << pressed.what;
        EXPECT_EQ(outcome.key, pressed.expected) << pressed.what;
    }
}

TEST(WindowKeys, PressesThatComeAsTextOrNotAtAll) {
    const std::pair<const char*, KeyPress> cases[] = {
        // Characters arrive as text, so that none arrives twice.
        {"a", Code(SDLK_a)},
        {"Shift+a", Code(SDLK_a, KMOD_LSHIFT)},
        {"space", Code(SDLK_SPACE)},
        {"ą", {0x0105, SDL_SCANCODE_1, KMOD_NONE}},
        {"keypad 8, Num Lock on", {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM}},
        // AltGr (Ctrl and Alt on some systems, Mode on others) types the layout's third letters.
        {"Ctrl+Alt+e", Code(SDLK_e, KMOD_LCTRL | KMOD_LALT)},
        {"AltGr+e", Code(SDLK_e, KMOD_LCTRL | KMOD_MODE)},
        {"Ctrl+system key+a", Code(SDLK_a, KMOD_LCTRL | KMOD_LGUI)},
        // Ctrl with a key that is no letter, and a letter-less layout's key off the letters.
        {"Ctrl+1", Code(SDLK_1, KMOD_LCTRL)},
        {"Ctrl+ą", {0x0105, SDL_SCANCODE_1, KMOD_LCTRL}},
        // Modifier keys alone, and keys the game has no use for.
        {"Ctrl", {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL}},
        {"Shift", Code(SDLK_LSHIFT, KMOD_LSHIFT)},
        {"F13", Code(SDLK_F13)},
        {"Caps Lock", Code(SDLK_CAPSLOCK)},
    };
    for (const auto& [what, press] : cases)
        EXPECT_EQ(TranslateKeyPress(press).action, Action::None) << what;
}

TEST(WindowKeys, AltEnterAndF11SwitchFullscreen) {
    EXPECT_EQ(TranslateKeyPress(Code(SDLK_F11)).action, Action::ToggleFullscreen);
    EXPECT_EQ(TranslateKeyPress(Code(SDLK_RETURN, KMOD_LALT)).action, Action::ToggleFullscreen);
    EXPECT_EQ(TranslateKeyPress(Code(SDLK_KP_ENTER, KMOD_RALT)).action, Action::ToggleFullscreen);
}

} // namespace
