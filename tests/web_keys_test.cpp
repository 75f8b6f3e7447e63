// The page's key events as the game takes them.
#include "screen/text/cp775.h"
#include "screen/text/encoding.h"
#include "web/dom_keys.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {

using screen::Key;
using web::KeyOutcome;
using web::TranslateKey;
using Action = KeyOutcome::Action;

// A key by the name the page's event gives it, and the game key it must become. The plain and the
// Ctrl tables share this type; the modifiers are given by the loop that runs the table, not by the
// row.
struct Typed {
    const char* key;
    Key expected;
};

TEST(WebKeys, NamedKeysAndLettersOfAnyLayout) {
    // Key::character stands for a byte the game reads as text, Key::scan for an extended key known
    // by its scan code. The two must not be mixed up: 75 as a scan code is the left arrow, as a
    // character it is the letter K.
    const Typed cases[] = {
        {"Enter", Key::character(13)},
        {"Backspace", Key::character(8)},
        {"Escape", Key::character(27)},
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
        {"F7", Key::scan(65)},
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

// "a" and "ArrowLeft" are typed in the table above when no modifier is held, so here the modifier
// alone turns them to Pass. The lone "\xC5" is the first byte of a two-byte UTF-8 letter without
// its second, and must be refused rather than read past its end.
TEST(WebKeys, KeysTheGameDoesNotTakeStayTheBrowsers) {
    // Modifier keys alone, a dead key before its letter, keys the game has no use for, a
    // character code page 775 lacks, text of two characters, control characters.
    for (const char* key : {"Shift", "Control", "Dead", "Unidentified", "F13", "CapsLock", "€",
                            "ab", "\x7f", "\x01", "", "\xC5"})
        EXPECT_EQ(TranslateKey(key, {}).action, Action::Pass) << key;
    // The browser's own shortcuts: Alt+Left, Ctrl+Tab, Ctrl+digit, Alt+letter, a system key.
    EXPECT_EQ(TranslateKey("ArrowLeft", {.alt = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("Tab", {.ctrl = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("1", {.ctrl = true}).action, Action::Pass);
    // Ctrl gives control characters to the basic Latin letters only, so this one stays with the
    // browser, though the key is typed without Ctrl.
    EXPECT_EQ(TranslateKey("ą", {.ctrl = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("a", {.alt = true}).action, Action::Pass);
    EXPECT_EQ(TranslateKey("a", {.meta = true}).action, Action::Pass);
    // Ctrl+A alone types 1, as a later test checks; the system key held as well must win over
    // that.
    EXPECT_EQ(TranslateKey("a", {.ctrl = true, .meta = true}).action, Action::Pass);
}

// Ctrl with most letters is typed into the game, so these letters have to be exceptions to that
// rule, in the case the event reports: both "r" and "R" are listed for reload.
TEST(WebKeys, TheBrowsersShortcutsAndTabAreTheBrowsers) {
    struct Shortcut {
        const char* key;
        web::Modifiers modifiers;
    };
    // Leaving the game, reload, the address bar, find, print, save, the browser's tools.
    const Shortcut cases[] = {
        {"Tab", {}},
        {"Tab", {.shift = true}},
        {"F5", {}},
        {"F6", {}},
        {"F12", {}},
        {"r", {.ctrl = true}},
        {"R", {.ctrl = true}},
        {"l", {.ctrl = true}},
        {"f", {.ctrl = true}},
        {"p", {.ctrl = true}},
        {"s", {.ctrl = true}},
        {"I", {.ctrl = true, .shift = true}},
        {"J", {.ctrl = true, .shift = true}},
    };
    for (const Shortcut& shortcut : cases)
        EXPECT_EQ(TranslateKey(shortcut.key, shortcut.modifiers).action, Action::Pass)
            << shortcut.key << (shortcut.modifiers.ctrl ? " with Ctrl" : "");
}

TEST(WebKeys, CtrlWithALetterTypesItsPlaceInTheAlphabet) {
    // The case of the letter makes no difference: "a" and "A" both give 1. "[" follows "Z" in
    // ASCII, so it continues the count from 26 to 27, the same byte as Escape, just as Ctrl+H
    // gives Backspace's 8.
    const Typed cases[] = {
        {"a", Key::character(1)},  {"A", Key::character(1)},  {"h", Key::character(8)},
        {"q", Key::character(17)}, {"z", Key::character(26)}, {"Z", Key::character(26)},
        {"[", Key::character(27)},
    };
    for (const Typed& typed : cases) {
        const KeyOutcome outcome = TranslateKey(typed.key, {.ctrl = true});
        EXPECT_EQ(outcome.action, Action::Type) << typed.key;
        EXPECT_EQ(outcome.key, typed.expected) << typed.key;
    }
    // Neighbours of the accepted ranges: "@" and "`" come just before "A" and "a", "{" just after
    // "z", "]" just after "[". Merely keeping the low five bits would accept them, turning "{"
    // into 27 and "]" into 29.
    for (char32_t c : {U'@', U'`', U'{', U']', U'0', U'ą'})
        EXPECT_FALSE(screen::keys::WithCtrl(c)) << static_cast<unsigned>(c);
}

// Ctrl alone or Alt alone leaves a letter to the browser; the two together must not be taken for a
// shortcut, or letters typed with AltGr would be lost.
TEST(WebKeys, AltGrTypesTheLayoutsThirdLetters) {
    // Where AltGr reports itself as Ctrl and Alt together.
    const KeyOutcome outcome = TranslateKey("ę", {.ctrl = true, .alt = true});
    EXPECT_EQ(outcome.action, Action::Type);
    EXPECT_EQ(outcome.key, Key::character(screen::Cp775("ę").bytes[0]));
}

TEST(WebKeys, AltEnterAndF11SwitchFullscreen) {
    EXPECT_EQ(TranslateKey("Enter", {.alt = true}).action, Action::ToggleFullscreen);
    EXPECT_EQ(TranslateKey("F11", {}).action, Action::ToggleFullscreen);
    // Without Alt the same key is the game's Enter, so the switch depends on the modifier.
    EXPECT_EQ(TranslateKey("Enter", {}).action, Action::Type);
}

// The keys a run of the page's events gives the game, as the game's bytes.
struct Event {
    enum Kind { Down, Up, Input } kind;
    const char* text; // the key, or the inserted text
    // Read for Input events only; a Down event leaves it at its default.
    web::Edit edit = web::Edit::Insert;
    // Read for Down events only: the key belongs to a composition whose text comes later in an
    // Input event.
    bool composing = false;
};

// One KeySources serves the whole run, because what an input event gives depends on the key
// pressed before it. A fresh one for each event would forget the awaited echo and let characters
// through twice.
std::string Play(std::initializer_list<Event> events) {
    web::KeySources sources;
    screen::KeyQueue keys;
    for (const Event& event : events) {
        if (event.kind == Event::Down) {
            const KeyOutcome outcome = sources.key_down(event.text, {}, event.composing);
            // key_down only reports what the key means and leaves the queueing to its caller,
            // while input below pushes into the queue itself.
            if (outcome.action == Action::Type) keys.push(outcome.key);
        } else if (event.kind == Event::Up) {
            sources.key_up();
        } else {
            // The count returned must be the keys really queued, not the length of the text: a
            // swallowed echo or a dropped character adds nothing.
            const std::size_t before = keys.size();
            const std::size_t pushed = sources.input(event.edit, event.text, keys);
            EXPECT_EQ(pushed, keys.size() - before);
        }
    }
    std::string out;
    while (const auto key = keys.pop()) {
        // The mark keeps an extended key apart from a letter with the same byte: the up arrow's
        // scan code 72 is "H" in ASCII, so it comes out as "^H".
        if (key->extended) out += '^'; // before its scan code
        out += static_cast<char>(key->byte);
    }
    return out;
}

std::string Bytes(const char* utf8) {
    return screen::Utf8ToCp775(utf8);
}

// A pressed key queues its character and then awaits one input event repeating it. Down "ū" queues
// one byte, the first input "ū" is swallowed, a second one queues another byte: "ūū". Releasing
// the key ends the wait, and different text is not held back by it.
TEST(WebKeySources, EachCharacterArrivesOnceWhicheverEventsCarryIt) {
    using web::Edit;
    const Event down_u{Event::Down, "ū"}, up{Event::Up, ""};
    const struct {
        const char* what;
        // The list only refers to its events. Their arrays live as long as the table because the
        // rows are initialised in place; a row copied out of this scope would be left pointing at
        // nothing.
        std::initializer_list<Event> events;
        std::string expected;
    } cases[] = {
        {"text inserted as an on-screen keyboard sends it",
         {{Event::Input, "Rūta"}},
         Bytes("Rūta")},
        {"a key event and an input event for one character",
         {down_u, {Event::Input, "ū"}, up},
         Bytes("ū")},
        {"the same character typed again once the key is up",
         {down_u, up, {Event::Input, "ū"}},
         Bytes("ūū")},
        {"other text while a key is held", {down_u, {Event::Input, "a"}, up}, Bytes("ūa")},
        {"the key's echo is awaited once only",
         {down_u, {Event::Input, "ū"}, {Event::Input, "ū"}, up},
         Bytes("ūū")},
        {"Enter and Backspace by key and by edit",
         {{Event::Down, "Enter"},
          {Event::Input, "", Edit::LineBreak},
          up,
          {Event::Down, "Backspace"},
          {Event::Input, "", Edit::DeleteBackward},
          up,
          {Event::Input, "", Edit::LineBreak},
          {Event::Input, "", Edit::DeleteBackward}},
         "\r\b\r\b"},
        {"a composition's keys are left to its text",
         {{Event::Down, "Process", Edit::Insert, true},
          {Event::Down, "Enter", Edit::Insert, true},
          {Event::Input, "Žąsė"}},
         Bytes("Žąsė")},
        {"an extended key is no text to wait for",
         {{Event::Down, "ArrowUp"}, {Event::Input, "a"}},
         "^Ha"},
        {"characters the code page lacks and control characters dropped",
         {{Event::Input, "a€\tb\n\x7f😀c"}, {Event::Input, "\xC5"}},
         "abc"},
    };
    // Each row gets its own Play, so a key left unreleased in one, such as the up arrow, cannot
    // affect the next.
    for (const auto& c : cases)
        EXPECT_EQ(Play(c.events), c.expected) << c.what;
}

TEST(WebKeySources, ALongPasteArrivesWhole) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "ąb";
    web::KeySources sources;
    screen::KeyQueue keys;
    // Counted in characters, not bytes: 100 times "ąb" is 300 bytes of UTF-8 but 200 keys, and the
    // queue has to hold them all before any is popped.
    EXPECT_EQ(sources.input(web::Edit::Insert, text, keys), 200u);
    EXPECT_EQ(keys.size(), 200u);
}

} // namespace
