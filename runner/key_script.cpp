#include "runner/key_script.h"

#include "screen/text/encoding.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

namespace runner {

namespace {

using screen::Key;

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array<NamedKey, 26> NamedKeys = {{
    {"Enter", screen::keys::Enter},
    {"Esc", screen::keys::Esc},
    {"Backspace", screen::keys::Backspace},
    {"Tab", screen::keys::Tab},
    {"Up", screen::keys::Up},
    {"Down", screen::keys::Down},
    {"Left", screen::keys::Left},
    {"Right", screen::keys::Right},
    {"Home", screen::keys::Home},
    {"End", screen::keys::End},
    {"PgUp", screen::keys::PgUp},
    {"PgDn", screen::keys::PgDn},
    {"Ins", screen::keys::Ins},
    {"Del", screen::keys::Del},
    {"F1", screen::keys::F1},
    {"F2", screen::keys::F2},
    {"F3", screen::keys::F3},
    {"F4", screen::keys::F4},
    {"F5", screen::keys::F5},
    {"F6", screen::keys::F6},
    {"F7", screen::keys::F7},
    {"F8", screen::keys::F8},
    {"F9", screen::keys::F9},
    {"F10", screen::keys::F10},
    {"F11", screen::keys::F11},
    {"F12", screen::keys::F12},
}};

// The match is exact, case included: "Enter" is found, "enter" is not.
std::optional<Key> FindNamedKey(std::string_view name) {
    for (const NamedKey& named : NamedKeys)
        if (named.name == name) return named.key;
    return std::nullopt;
}

// Covers DEL and the range above it as well as the codes below a blank. Line breaks never come
// here, because run() takes them first; a literal tab does, and is refused.
bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

// The code page's byte of a character, looked up at once for ASCII, the bulk of any script:
// the code page's own search through its 256 entries made a 64 MiB script take seconds to read.
std::optional<unsigned char> Cp775ByteOf(char32_t point) {
    static const auto ascii = [] {
        std::array<std::optional<unsigned char>, 128> bytes{};
        for (char32_t c = 0; c < bytes.size(); ++c)
            bytes[c] = screen::Cp775Byte(c);
        return bytes;
    }();
    return point < ascii.size() ? ascii[point] : screen::Cp775Byte(point);
}

std::string Hex(char32_t point) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(point));
    return text.data();
}

// A brace's contents quoted for a message, when they are short and plain enough to show.
std::string Quoted(std::string_view inside) {
    if (inside.size() > 24) return "";
    for (char c : inside)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return "";
    return " {" + std::string(inside) + "}";
}

// Walks the script one character at a time, keeping the line and column of the next one.
template <typename Keys> class Parser {
  public:
    Parser(std::string_view text, Keys& keys, ScriptError& error)
        : text_(text), keys_(keys), error_(error) {}

    bool run() {
        // A byte order mark is stepped over without counting as a column.
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n' || c == '\r') {
                // CR LF counts as one line break. No key is added for it, so Enter has to be
                // written as {Enter}.
                at_ += (c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ? 2 : 1;
                ++line_;
                column_ = 1;
                continue;
            }
            if (c == '{') {
                if (!brace()) return false;
                continue;
            }
            if (!character()) return false;
        }
        return true; // a wait left over at the end holds nothing back
    }

  private:
    bool fail(int column, std::string message) {
        error_ = {line_, column, std::move(message)};
        return false;
    }

    void add(Key key) {
        keys_.push_back({key, wait_});
        wait_ = 0;
    }

    bool character() {
        std::size_t length = 1;
        const auto point = screen::DecodeUtf8(text_.substr(at_), length);
        if (!point) return fail(column_, "malformed UTF-8");
        if (IsControl(*point))
            return fail(column_, "control character " + Hex(*point) +
                                     " typed literally (write a named key such as {Tab})");
        const auto byte = Cp775ByteOf(*point);
        if (!byte) return fail(column_, "character " + Hex(*point) + " is not in code page 775");
        add(Key::character(*byte));
        at_ += length;
        ++column_;
        return true;
    }

    // At a "{": the key "{" written twice, a named key, or a wait.
    bool brace() {
        const int column = column_;
        // Tested before the closing brace is looked for, since "{{" needs none. A "}" outside a
        // brace is an ordinary character and needs no doubling.
        if (text_.substr(at_).starts_with("{{")) {
            add(Key::character('{'));
            at_ += 2;
            column_ += 2;
            return true;
        }
        // Stopping at a line break too keeps a forgotten "}" from swallowing the following lines,
        // and the error is reported where the brace opened.
        const std::size_t close = text_.find_first_of("}\r\n", at_ + 1);
        if (close == std::string_view::npos || text_[close] != '}')
            return fail(column, R"("{" without a closing "}" on its line)");
        const std::string_view inside = text_.substr(at_ + 1, close - at_ - 1);
        if (const auto key = FindNamedKey(inside)) {
            add(*key);
        } else if (inside.starts_with("wait")) {
            if (!wait(inside.substr(4), column)) return false;
        } else {
            return fail(column, "unknown key name" + Quoted(inside));
        }
        // The braces hold ASCII when they are good, so bytes are columns here.
        column_ += static_cast<int>(close + 1 - at_);
        at_ = close + 1;
        return true;
    }

    bool wait(std::string_view rest, int column) {
        // The length test refuses "wait" and "wait " with no digits; the search from index 1
        // refuses signs, further blanks and letters.
        if (rest.size() < 2 || rest[0] != ' ' ||
            rest.find_first_not_of("0123456789", 1) != std::string_view::npos)
            return fail(column, "a wait is written {wait N}: one blank, then decimal digits");
        std::uint64_t polls = 0;
        const auto read = std::from_chars(rest.data() + 1, rest.data() + rest.size(), polls);
        // Neighbouring waits add up: {wait 2}{wait 3} holds the next key back for 5 polls.
        // Subtracting from the maximum tests the sum before it is made, as an unsigned addition
        // would wrap round unnoticed.
        if (read.ec == std::errc::result_out_of_range ||
            polls > std::numeric_limits<std::uint64_t>::max() - wait_)
            return fail(column, "wait too long");
        wait_ += polls;
        return true;
    }

    std::string_view text_;
    Keys& keys_;
    ScriptError& error_;
    std::size_t at_ = 0;
    int line_ = 1, column_ = 1;
    std::uint64_t wait_ = 0; // waits written since the last key
};

// Serves both key containers, which need only clear() and a push_back that takes a ScriptKey. Old
// keys go first, so a script never adds to what the container held.
template <typename Keys> bool Parse(std::string_view utf8, Keys& keys, ScriptError& error) {
    keys.clear();
    // Also keeps the lines and columns well inside an int.
    if (utf8.size() > MaxScriptBytes) {
        error = {1, 1, "script too long"};
        return false;
    }
    if (Parser<Keys>(utf8, keys, error).run()) return true;
    // Keys read before the error are dropped, so a failed parse leaves no half script behind.
    keys.clear();
    return false;
}

} // namespace

bool ParseKeyScript(std::string_view utf8, std::vector<headless::ScriptKey>& keys,
                    ScriptError& error) {
    return Parse(utf8, keys, error);
}

// A script is read twice: once to count its keys and waits, then into room made for exactly
// those, so that a long script never stands in memory twice while its keys grow.
bool ParseKeyScript(std::string_view utf8, headless::KeyScript& keys, ScriptError& error) {
    struct Count {
        std::size_t keys = 0, waits = 0;
        void clear() { keys = waits = 0; }
        void push_back(headless::ScriptKey key) {
            ++keys;
            waits += key.wait != 0;
        }
    } count;
    keys.clear();
    if (!Parse(utf8, count, error)) return false;
    keys.reserve(count.keys, count.waits);
    return Parse(utf8, keys, error);
}

} // namespace runner
