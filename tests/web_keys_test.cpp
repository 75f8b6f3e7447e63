// The page's key events as the game takes them.
#include "screen/text/cp775.h"
#include "web/dom_keys.h"

#include <gtest/gtest.h>

namespace {

using screen::Key;
using web::KeyOutcome;
using web::TranslateKey;
using Action = KeyOutcome::Action;

struct Typed {
    const char* key;
    Key expected;
};

TEST(WebKeys, NamedKeysAndLettersOfAnyLayout) {
    const Typed cases[] = {
        {"Enter", Key::character(13)},
        {"Backspace", Key::character(8)},
        {"Escape", Key::character(27)},
        {"Tab", Key::character(9)},
        {"ArrowUp", Key::scan(72)},
        {"ArrowDown", Key::scan(80)},
        {"ArrowLeft", Key::scan(75)},
        {"ArrowRight", Key::scan(77)},
        {"Home", Key::scan(71)},
        {"End", Key::scan(79)},
        {"PageUp", Key::scan(73)},
        {"PageDown", Key::scan(81)},
        {"Insert", Key::scan(82)},
        {"Delete", Key::scan(83)},
        {"F1", Key::scan(59)},
        {"F10", Key::scan(68)},
        {"F12", Key::scan(134)},
        {"a", Key::character('a')},
        {"T", Key::character('T')},
        {" ", Key::character(' ')},
        {"{", Key::character('{')},
        {"5", Key::character('5')},
        // Lithuanian letters as their code page 775 bytes.
        {"Ž", Key::character(screen::Cp775("Ž").bytes[0])},
        {"ą", Key::character(screen::Cp775("ą").bytes[0])},
        {"ė", Key::character(screen::Cp775("ė").bytes[0])},
        {"Ų", Key::character(screen::Cp775("Ų").bytes[0])},
    };
    for (const Typed& typed : cases) {
        const KeyOutcome outcome = TranslateKey(typed.key, {});
        EXPECT_EQ(outcome.action, Action::Type) << typed.key;
        EXPECT_EQ(outcome.key, typed.expected) << typed.key;
    }
}

TEST(WebKeys, KeysTheGameDoesNotTakeStayTheBrowsers) {
    // Modifier keys alone, a dead key before its letter, keys the game has no use for, a
    // character code page 775 lacks, text of two characters, control characters.
    for (const char* key : {"Shift", "Control", "Dead", "Unidentified", "F13", "CapsLock", "€",
                            "ab", "\x7f", "\x01", "", "\xC5"})
        EXPECT_EQ(TranslateKey(key, {}).action, Action::Pass) << key;
    // The browser's own shortcuts: Ctrl+R, Alt+Left, a system key.
    EXPECT_EQ(TranslateKey("r", {.ctrl = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("ArrowLeft", {.alt = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("Tab", {.ctrl = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("a", {.meta = true}).action, Action::Pass);
}

TEST(WebKeys, AltGrTypesTheLayoutsThirdLetters) {
    // Where AltGr reports itself as Ctrl and Alt together.
    const KeyOutcome outcome = TranslateKey("ę", {.ctrl = true, .alt = true});
    EXPECT_EQ(outcome.action, Action::Type);
    EXPECT_EQ(outcome.key, Key::character(screen::Cp775("ę").bytes[0]));
}

TEST(WebKeys, AltEnterAndF11SwitchFullscreen) {
    EXPECT_EQ(TranslateKey("Enter", {.alt = true}).action, Action::ToggleFullscreen);
    EXPECT_EQ(TranslateKey("F11", {}).action, Action::ToggleFullscreen);
    EXPECT_EQ(TranslateKey("Enter", {}).action, Action::Type);
}

} // namespace
