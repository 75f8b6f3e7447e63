#include "web/dom_keys.h"

#include "screen/text/cp775.h"
#include "screen/text/encoding.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace web {

namespace {

using screen::Key;

struct NamedKey {
    std::string_view name;
    Key key;
};

// Enter, Backspace, Esc and the extended keys, under their names and the older names some
// browsers still give. The keypad's keys arrive under these names too when Num Lock is off.
// Tab, F5, F6 and F12 are the browser's: they leave the page, reload it, reach the address bar
// and open its tools, and the game takes any key where it takes these.
constexpr std::array<NamedKey, 27> NamedKeys = {{
    {"Enter", screen::keys::Enter},
    {"Backspace", screen::keys::Backspace},
    {"Escape", screen::keys::Esc},
    {"Esc", screen::keys::Esc},
    {"ArrowUp", screen::keys::Up},
    {"Up", screen::keys::Up},
    {"ArrowDown", screen::keys::Down},
    {"Down", screen::keys::Down},
    {"ArrowLeft", screen::keys::Left},
    {"Left", screen::keys::Left},
    {"ArrowRight", screen::keys::Right},
    {"Right", screen::keys::Right},
    {"Home", screen::keys::Home},
    {"End", screen::keys::End},
    {"PageUp", screen::keys::PgUp},
    {"PageDown", screen::keys::PgDn},
    {"Insert", screen::keys::Ins},
    {"Delete", screen::keys::Del},
    {"Del", screen::keys::Del},
    {"F1", screen::keys::F1},
    {"F2", screen::keys::F2},
    {"F3", screen::keys::F3},
    {"F4", screen::keys::F4},
    {"F7", screen::keys::F7},
    {"F8", screen::keys::F8},
    {"F9", screen::keys::F9},
    {"F10", screen::keys::F10},
}};

// Ctrl with these is the browser's: reload, the address bar, find, print, save.
constexpr std::u32string_view BrowsersCtrlLetters = U"rlfpsRLFPS";

// The one character a key event's text is, if it is one.
std::optional<char32_t> OneCharacter(std::string_view text) {
    std::size_t length = 0;
    const auto point = screen::DecodeUtf8(text, length);
    if (!point || length != text.size()) return std::nullopt;
    return point;
}

// A character of text as the key that types it: its code page 775 byte. Control characters
// are no text, and a character the code page lacks has no byte to arrive as.
std::optional<Key> Typed(char32_t point) {
    if (point < 32 || point == 127) return std::nullopt;
    const auto byte = screen::Cp775Byte(point);
    if (!byte) return std::nullopt;
    return Key::character(*byte);
}

} // namespace

KeyOutcome TranslateKey(std::string_view key, Modifiers modifiers) {
    using Action = KeyOutcome::Action;
    if (key == "F11" || (key == "Enter" && modifiers.alt && !modifiers.ctrl && !modifiers.meta))
        return {Action::ToggleFullscreen, {}};
    // Ctrl and Alt together are AltGr on some systems, which types the layout's third letters.
    const bool alt_gr = modifiers.ctrl && modifiers.alt;
    const auto point = OneCharacter(key);
    // Ctrl with a letter or [ is a key of the game's, as on a PC keyboard (the browser keeps
    // the few it does not let a page have); with Alt, a system key or Ctrl and anything else,
    // a key is the browser's (Alt+Left, Ctrl+Tab, ...).
    if (modifiers.ctrl && !modifiers.alt && !modifiers.meta && !modifiers.shift && point &&
        BrowsersCtrlLetters.find(*point) == std::u32string_view::npos) {
        if (const auto with_ctrl = screen::keys::WithCtrl(*point))
            return {Action::Type, *with_ctrl};
    }
    if (modifiers.meta || ((modifiers.ctrl || modifiers.alt) && !alt_gr)) return {};
    if (key == "Tab") return {};

    for (const NamedKey& named : NamedKeys)
        if (named.name == key) return {Action::Type, named.key};

    // Anything else is the text of one character, or a name the game has no use for (Shift,
    // Dead, Unidentified, F13, ...).
    if (!point) return {};
    const auto typed = Typed(*point);
    if (!typed) return {};
    return {Action::Type, *typed};
}

KeyOutcome KeySources::key_down(std::string_view key, Modifiers modifiers, bool composing) {
    pending_.reset();
    if (composing) return {};
    const KeyOutcome outcome = TranslateKey(key, modifiers);
    // Only keys that put text into a field can come back as an input event.
    if (outcome.action == KeyOutcome::Action::Type && !outcome.key.extended &&
        outcome.key != screen::keys::Esc)
        pending_ = outcome.key;
    return outcome;
}

std::size_t KeySources::input(Edit edit, std::string_view text, screen::KeyQueue& keys) {
    return input(edit, text, [&keys](Key key) { return keys.push(key); });
}

std::size_t KeySources::input(Edit edit, std::string_view text,
                              const std::function<bool(screen::Key)>& type) {
    std::array<Key, 64> chunk{};
    std::size_t count = 0;
    std::size_t pushed = 0;
    const auto flush = [&] {
        for (std::size_t i = 0; i < count; ++i)
            pushed += type(chunk[i]) ? 1 : 0;
        count = 0;
    };
    if (edit == Edit::LineBreak) {
        chunk[count++] = screen::keys::Enter;
    } else if (edit == Edit::DeleteBackward) {
        chunk[count++] = screen::keys::Backspace;
    } else {
        std::size_t length = 0;
        for (std::size_t at = 0; at < text.size(); at += length) {
            const auto point = screen::DecodeUtf8(text.substr(at), length);
            const auto typed = point ? Typed(*point) : std::nullopt;
            if (!typed) continue;
            if (count == chunk.size()) flush();
            chunk[count++] = *typed;
        }
    }
    // The text of the key still held, which has been taken from its key event already.
    const bool echo = pending_ && pushed == 0 && count == 1 && chunk[0] == *pending_;
    pending_.reset();
    if (echo) return 0;
    flush();
    return pushed;
}

} // namespace web
