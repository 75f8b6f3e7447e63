// Any bytes at all as a key script. A script that parses is written out again in its plainest
// form and must parse to the very same keys and waits; a script that does not parse leaves no
// keys and says where, on one line.
#include "fuzz/fuzz_support.h"
#include "runner/key_script.h"
#include "screen/text/encoding.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::Require;

// A key is told by both fields together, since one number can be a character or a scan code: 72 is
// "H" when `extended` is false and Up when it is true.
struct Name {
    std::uint8_t code;
    bool extended;
    std::string_view name;
};

// Every extended key the parser can yield needs an entry here, or Write stops the run on it. Keep
// the array's size equal to the entries: a spare one would be zero-filled and match character 0
// with an empty name.
constexpr std::array<Name, 27> Names = {{
    {13, false, "Enter"}, {27, false, "Esc"}, {8, false, "Backspace"}, {9, false, "Tab"},
    {'{', false, "{"},    {72, true, "Up"},   {80, true, "Down"},      {75, true, "Left"},
    {77, true, "Right"},  {71, true, "Home"}, {79, true, "End"},       {73, true, "PgUp"},
    {81, true, "PgDn"},   {82, true, "Ins"},  {83, true, "Del"},       {59, true, "F1"},
    {60, true, "F2"},     {61, true, "F3"},   {62, true, "F4"},        {63, true, "F5"},
    {64, true, "F6"},     {65, true, "F7"},   {66, true, "F8"},        {67, true, "F9"},
    {68, true, "F10"},    {133, true, "F11"}, {134, true, "F12"},
}};

std::string Write(const std::vector<headless::ScriptKey>& keys) {
    std::string script;
    for (const headless::ScriptKey& key : keys) {
        // The wait goes before the key it holds back. A wait of 0 is left out, so the parser must
        // read a key without one as 0.
        if (key.wait > 0) script += "{wait " + std::to_string(key.wait) + "}";
        bool named = false;
        for (const Name& name : Names) {
            if (name.code != key.key.byte || name.extended != key.key.extended) continue;
            // A brace opens a name, so the character itself is written doubled.
            script += name.code == '{' ? "{{" : "{" + std::string(name.name) + "}";
            named = true;
            break;
        }
        if (named) continue;
        // Written as a character, an extended key without a name would come back as a different
        // key.
        Require(!key.key.extended, "an extended key is one of the named ones");
        const char byte = static_cast<char>(key.key.byte);
        const std::string utf8 = screen::Cp775ToUtf8(std::string_view(&byte, 1));
        Require(!utf8.empty(), "a key is a character of code page 775");
        script += utf8;
    }
    return script;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<headless::ScriptKey> keys;
    runner::ScriptError error;
    if (!runner::ParseKeyScript(text, keys, error)) {
        Require(keys.empty(), "a bad script gives no keys");
        Require(error.line >= 1 && error.column >= 1, "a fault has its line and column");
        Require(!error.message.empty() && error.message.find_first_of("\r\n") == std::string::npos,
                "a fault is told on one line");
        // A "\r\n" pair counts once, at its "\n", and a lone "\r" counts too: "a\r\nb\rc" has 3
        // lines.
        int lines = 1;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++lines;
        Require(error.line <= lines, "the fault's line is in the script");
        // One past the last byte is allowed, for a fault at the very end of the text.
        Require(static_cast<std::size_t>(error.column) <= size + 1,
                "the fault's column is in the script");
        return 0;
    }
    Require(keys.size() <= size, "no more keys than characters");
    // The new text may be spelled differently from the input, so keys are compared, not scripts.
    const std::string again = Write(keys);
    std::vector<headless::ScriptKey> reread;
    runner::ScriptError none;
    Require(runner::ParseKeyScript(again, reread, none), "a script written out parses");
    Require(reread.size() == keys.size(), "a script written out gives as many keys");
    // Equal sizes, required just above, keep `reread[i]` in bounds.
    for (std::size_t i = 0; i < keys.size(); ++i)
        Require(reread[i].key == keys[i].key && reread[i].wait == keys[i].wait,
                "a script written out gives the same keys and waits");
    return 0;
}
