#pragma once
// The runner's key script: UTF-8 text, one key a character, named keys in braces.
//
//     TN2{Enter}ANA{Enter}{wait 40}x{Up}{{
//
// Every character other than "{", a line break (LF, CR, CR LF) or a control character is one
// key, its code page 775 byte. A byte-order mark at the very start is ignored. Named keys:
// {Enter} {Esc} {Backspace} {Tab}, {{ for the key "{", and the extended keys {Up} {Down} {Left}
// {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}. {wait N} holds the next key back
// until N INKEY$ polls have found nothing; waits before one key add up, and a wait with no key
// after it is dropped.

#include "headless/headless_backend.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// Where a script goes wrong: line and column count from 1, the column in characters (a
// character of several UTF-8 bytes is one column, the byte-order mark none).
struct ScriptError {
    int line = 0, column = 0;
    std::string message;
};

// The longest script taken, in bytes: more than a person could type in a lifetime, and few
// enough that a script and its keys stay a small part of any machine's memory.
inline constexpr std::size_t MaxScriptBytes = std::size_t{64} << 20;

// Parses a whole script; on a fault returns false, fills `error` and leaves `keys` empty.
bool ParseKeyScript(std::string_view utf8, std::vector<headless::ScriptKey>& keys,
                    ScriptError& error);
bool ParseKeyScript(std::string_view utf8, headless::KeyScript& keys, ScriptError& error);

} // namespace runner
