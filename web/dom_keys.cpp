#include "web/dom_keys.h"

#include "screen/text/cp775.h"
#include "screen/text/encoding.h"

#include <array>
#include <cstdint>

namespace web {

namespace {

using screen::Key;

struct NamedKey {
    std::string_view name;
    Key key;
};

// Enter, Backspace, Esc, Tab and the extended keys, under their names and the older names some
// browsers still give. The keypad's keys arrive under these names too when Num Lock is off.
constexpr std::array<NamedKey, 31> NamedKeys = {{
    {"Enter", screen::keys::Enter},   {"Backspace", screen::keys::Backspace},
    {"Escape", screen::keys::Esc},    {"Esc", screen::keys::Esc},
    {"Tab", screen::keys::Tab},       {"ArrowUp", screen::keys::Up},
    {"Up", screen::keys::Up},         {"ArrowDown", screen::keys::Down},
    {"Down", screen::keys::Down},     {"ArrowLeft", screen::keys::Left},
    {"Left", screen::keys::Left},     {"ArrowRight", screen::keys::Right},
    {"Right", screen::keys::Right},   {"Home", screen::keys::Home},
    {"End", screen::keys::End},       {"PageUp", screen::keys::PgUp},
    {"PageDown", screen::keys::PgDn}, {"Insert", screen::keys::Ins},
    {"Delete", screen::keys::Del},    {"Del", screen::keys::Del},
    {"F1", screen::keys::F1},         {"F2", screen::keys::F2},
    {"F3", screen::keys::F3},         {"F4", screen::keys::F4},
    {"F5", screen::keys::F5},         {"F6", screen::keys::F6},
    {"F7", screen::keys::F7},         {"F8", screen::keys::F8},
    {"F9", screen::keys::F9},         {"F10", screen::keys::F10},
    {"F12", screen::keys::F12},
}};

} // namespace

KeyOutcome TranslateKey(std::string_view key, Modifiers modifiers) {
    using Action = KeyOutcome::Action;
    if (key == "F11" || (key == "Enter" && modifiers.alt && !modifiers.ctrl && !modifiers.meta))
        return {Action::ToggleFullscreen, {}};
    // With Ctrl, Alt or a system key held, a key is the browser's (Ctrl+R, Alt+Left, ...).
    // Ctrl and Alt together are AltGr on some systems, which types the layout's third letters.
    const bool alt_gr = modifiers.ctrl && modifiers.alt;
    if (modifiers.meta || ((modifiers.ctrl || modifiers.alt) && !alt_gr)) return {};

    for (const NamedKey& named : NamedKeys)
        if (named.name == key) return {Action::Type, named.key};

    // Anything else is the text of one character, or a name the game has no use for (Shift,
    // Dead, Unidentified, F13, ...).
    std::size_t length = 0;
    const auto point = screen::DecodeUtf8(key, length);
    if (!point || length != key.size() || *point < 32 || *point == 127) return {};
    // A character the code page lacks has no byte to arrive as.
    const auto byte = screen::Cp775Byte(*point);
    if (!byte) return {};
    return {Action::Type, Key::character(*byte)};
}

} // namespace web
