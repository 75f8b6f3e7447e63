#include "web/dom_keys.h"

#include "screen/cp775.h"
#include "screen/encoding.h"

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
    {"Enter", Key::character(13)},  {"Backspace", Key::character(8)},
    {"Escape", Key::character(27)}, {"Esc", Key::character(27)},
    {"Tab", Key::character(9)},     {"ArrowUp", Key::scan(72)},
    {"Up", Key::scan(72)},          {"ArrowDown", Key::scan(80)},
    {"Down", Key::scan(80)},        {"ArrowLeft", Key::scan(75)},
    {"Left", Key::scan(75)},        {"ArrowRight", Key::scan(77)},
    {"Right", Key::scan(77)},       {"Home", Key::scan(71)},
    {"End", Key::scan(79)},         {"PageUp", Key::scan(73)},
    {"PageDown", Key::scan(81)},    {"Insert", Key::scan(82)},
    {"Delete", Key::scan(83)},      {"Del", Key::scan(83)},
    {"F1", Key::scan(59)},          {"F2", Key::scan(60)},
    {"F3", Key::scan(61)},          {"F4", Key::scan(62)},
    {"F5", Key::scan(63)},          {"F6", Key::scan(64)},
    {"F7", Key::scan(65)},          {"F8", Key::scan(66)},
    {"F9", Key::scan(67)},          {"F10", Key::scan(68)},
    {"F12", Key::scan(134)},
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
