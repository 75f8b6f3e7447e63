// The key script, and the headless backend's waits and poll limit seen from the program's reads.
#include "headless/headless_backend.h"
#include "runner/key_script.h"
#include "screen/machine.h"
#include "screen/poll_count.h"
#include "tests/runner_support.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

using namespace runner_test;
using headless::ScriptKey;
using screen::Key;
using Why = screen::ProgramEnd::Why;

// The parse must give exactly these keys, in this order and with these waits. A key listed without
// a wait takes ScriptKey's own default, and that default is compared too.
struct GoodScript {
    const char* script;
    std::vector<ScriptKey> keys;
};

// Makes one character key per byte, not per UTF-8 character, so expected text is given as code
// page 775 bytes: "\xCF\xD0\xFF" is three keys. The cast keeps bytes from 0x80 up from turning
// negative where char is signed.
std::vector<ScriptKey> Chars(std::string_view bytes) {
    std::vector<ScriptKey> keys;
    for (char c : bytes)
        keys.push_back({Key::character(static_cast<std::uint8_t>(c))});
    return keys;
}

TEST(KeyScript, ReadsCharactersNamedKeysAndWaits) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Waits add up until a key takes them, even across a line break: 2 and then 007 give 'a' a
    // wait of 9, and 'b' starts afresh at 0. "{{" stands for one brace, so "{{Enter}" is seven
    // plain characters, while a lone "}" needs no doubling.
    const GoodScript cases[] = {
        {"", {}},
        {"aZ1 }", Chars("aZ1 }")},
        {"\xEF\xBB\xBF"
         "ab",
         Chars("ab")},                         // the byte-order mark is no key
        {"a\nb\r\nc\rd\n\n", Chars("abcd")},   // line breaks are no keys
        {"Žą\xC2\xA0", Chars("\xCF\xD0\xFF")}, // code page 775 bytes
        {"{Enter}{Esc}{Backspace}{Tab}{{", Chars("\x0D\x1B\x08\x09{")},
        {"{{Enter}", Chars("{Enter}")},
        {"{Up}{Down}{Left}{Right}{Home}{End}{PgUp}{PgDn}{Ins}{Del}",
         {{Key::scan(72)},
          {Key::scan(80)},
          {Key::scan(75)},
          {Key::scan(77)},
          {Key::scan(71)},
          {Key::scan(79)},
          {Key::scan(73)},
          {Key::scan(81)},
          {Key::scan(82)},
          {Key::scan(83)}}},
        {"{F1}{F9}{F10}{F11}{F12}",
         {{Key::scan(59)}, {Key::scan(67)}, {Key::scan(68)}, {Key::scan(133)}, {Key::scan(134)}}},
        {"{wait 3}a", {{Key::character('a'), 3}}},
        {"{wait 2}\n{wait 007}a{wait 0}b", {{Key::character('a'), 9}, {Key::character('b'), 0}}},
        {"a{wait 5}", Chars("a")}, // a wait with no key after it does nothing
        {"{wait 18446744073709551615}{Up}", {{Key::scan(72), most}}},
    };
    for (const GoodScript& c : cases) {
        std::vector<ScriptKey> keys;
        runner::ScriptError error;
        ASSERT_TRUE(runner::ParseKeyScript(c.script, keys, error))
            << c.script << ": " << error.line << ":" << error.column << " " << error.message;
        // The sizes have to match before the loop below indexes both lists with the same i.
        ASSERT_EQ(keys.size(), c.keys.size()) << c.script;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].key, c.keys[i].key) << c.script << " key " << i;
            EXPECT_EQ(keys[i].wait, c.keys[i].wait) << c.script << " key " << i;
        }
    }
}

// Line and column count from 1 and point at the start of the faulty piece: for a name or a wait
// that is its opening brace.
struct BadScript {
    const char* script;
    int line, column;
    const char* says; // a piece of the message
};

TEST(KeyScript, FaultsSayWhatAndWhere) {
    const BadScript cases[] = {
        {"{enter}", 1, 1, "unknown key name {enter}"},
        {"ab\n c{Foo}x", 2, 3, "unknown key name {Foo}"},
        {"{}", 1, 1, "unknown key name"},
        {"{ Enter}", 1, 1, "unknown key name"},
        {"{F13}", 1, 1, "unknown key name"},
        {"xx{Enter", 1, 3, "closing"},
        {"{Ent\ner}", 1, 1, "closing"},
        {"{", 1, 1, "closing"},
        {"a\tb", 1, 2, "U+0009"},
        {"a\r\n\x1B", 2, 1, "U+001B"},
        {"a\r\r\x7F", 3, 1, "U+007F"},
        {"\xC2\x85", 1, 1, "U+0085"},       // a control character beyond ASCII
        {"\xEF\xBB\xBF\t", 1, 1, "U+0009"}, // the byte-order mark takes no column
        {"ab\xEF\xBB\xBF", 1, 3, "U+FEFF"}, // a byte-order mark later on is a character
        {"€", 1, 1, "U+20AC is not in code page 775"},
        {"a\n\xF0\x9F\x98\x80", 2, 1, "U+1F600 is not in code page 775"},
        {"ąč\xC3(", 1, 3, "malformed UTF-8"}, // columns count characters, not bytes
        {"a\xFF", 1, 2, "malformed UTF-8"},
        {"\xED\xA0\x80", 1, 1, "malformed UTF-8"}, // a surrogate
        {"{wait}a", 1, 1, "{wait N}"},
        {"{wait  3}a", 1, 1, "{wait N}"},
        {"{wait 3 }a", 1, 1, "{wait N}"},
        {"{wait -1}a", 1, 1, "{wait N}"},
        {"{wait x}a", 1, 1, "{wait N}"},
        {"{Wait 3}a", 1, 1, "unknown key name"},
        {"{wait 18446744073709551616}a", 1, 1, "too long"},
        {"a{wait 18446744073709551615}{wait 1}a", 1, 29, "too long"},
    };
    for (const BadScript& c : cases) {
        std::vector<ScriptKey> keys;
        runner::ScriptError error;
        EXPECT_FALSE(runner::ParseKeyScript(c.script, keys, error)) << c.script;
        // Good keys ahead of the fault are dropped as well: "xx{Enter" must not hand back its two
        // x's.
        EXPECT_TRUE(keys.empty()) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.column, c.column) << c.script;
        EXPECT_NE(error.message.find(c.says), std::string::npos)
            << c.script << ": " << error.message;
        // The message has to stay on one line even when the faulty name itself holds a line break,
        // as "{Ent\ner}" does.
        EXPECT_EQ(error.message.find('\n'), std::string::npos) << c.script;
    }
}

struct Polls {
    std::vector<std::string> seen; // what each INKEY$ returned, "" included
    bool stopped_by_limit = false;
};

// Polls INKEY$ until the run stops, at most `most` times.
Polls PollAll(const char* script, std::uint64_t limit, int most = 100) {
    const std::vector<ScriptKey> keys = Script(script);
    headless::HeadlessBackend backend(keys, limit);
    auto machine = std::make_unique<screen::Machine>(backend);
    Polls polls;
    try {
        for (int i = 0; i < most; ++i)
            polls.seen.emplace_back(machine->INKEY().view());
    } catch (const screen::ProgramEnd& end) {
        polls.stopped_by_limit = end.why == Why::PollLimit;
    }
    return polls;
}

TEST(Headless, TheRunStopsAtTheEmptyPollAfterTheLimit) {
    for (std::uint64_t limit : {0, 1, 5}) {
        const Polls polls = PollAll("", limit);
        EXPECT_TRUE(polls.stopped_by_limit);
        // The poll that ends the run throws and returns nothing, so exactly `limit` empty strings
        // are seen: none for 0, five for 5.
        EXPECT_EQ(polls.seen, std::vector<std::string>(limit, "")) << limit;
    }
    // The count starts once the last key has been taken.
    const Polls after_keys = PollAll("{wait 2}a", 1);
    EXPECT_TRUE(after_keys.stopped_by_limit);
    // Two empty polls belong to the wait and are not charged to the limit. After "a" the limit of
    // 1 allows one more empty poll, and the next one ends the run.
    EXPECT_EQ(after_keys.seen, (std::vector<std::string>{"", "", "a", ""}));
}

TEST(Headless, AWaitHoldsTheNextKeyBackFromPollsOnly) {
    const Polls polls = PollAll("a{wait 3}b{wait 1}{wait 1}c", 0);
    EXPECT_EQ(polls.seen, (std::vector<std::string>{"a", "", "", "", "b", "", "", "c"}));

    // A blocking read takes the next key whatever its wait, and the count starts again from it.
    const std::vector<ScriptKey> keys = Script("{wait 50}a{wait 2}b");
    headless::HeadlessBackend backend(keys, 0);
    auto machine = std::make_unique<screen::Machine>(backend);
    EXPECT_EQ(machine->INPUT(), "a");
    EXPECT_TRUE(machine->INKEY().empty());
    EXPECT_TRUE(machine->INKEY().empty());
    EXPECT_EQ(machine->INKEY(), "b");
    try {
        (void)machine->INPUT();
        ADD_FAILURE() << "a blocking read with the script used up ends the run";
    } catch (const screen::ProgramEnd& end) {
        EXPECT_EQ(end.why, Why::KeysUsedUp);
    }
}

// A long wait's count reaches the trace whole: the machine and the headless backend keep their
// counts of polls in one counter, carried here past where a 32-bit count, signed or not, would
// stop or wrap (at once, then poll by poll across the edge), and held at the top.
TEST(Headless, APollCountGoesPastThirtyTwoBitsAndStopsAtTheTop) {
    using screen::PollCount;
    const struct {
        std::uint64_t at_once;
        int one_by_one;
        std::uint64_t count;
    } cases[] = {
        {(std::uint64_t{1} << 31) - 1, 3, (std::uint64_t{1} << 31) + 2},
        {(std::uint64_t{1} << 32) - 2, 4, (std::uint64_t{1} << 32) + 2},
        {PollCount::Most - 2, 5, PollCount::Most},
        {PollCount::Most, 1, PollCount::Most},
    };
    for (const auto& c : cases) {
        PollCount count;
        count.add(c.at_once);
        for (int i = 0; i < c.one_by_one; ++i)
            count.add();
        EXPECT_EQ(count.value(), c.count) << c.at_once;
        count.reset();
        EXPECT_EQ(count.value(), 0u);
    }
}

} // namespace
