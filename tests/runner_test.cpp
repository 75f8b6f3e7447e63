/*
 * Tests the replay runner from the inside out: script text becomes keys, the headless backend
 * feeds those keys to a program's reads, the reads become trace records, and whole runs turn them
 * into traces, pictures and sound. The first tests call the parser, backend and record writers
 * directly, and the later ones go through runner::Run, the option parser and at last the built
 * executable, started by a shell. An in-process run plays the game itself unless the test puts a
 * small lambda in settings.program to fix the exact order of reads. A test that writes files does
 * so in a TempFolder, whose listing shows both the expected outputs and that nothing else was
 * left. The two helpers SomeState and SomeStateJson describe one state twice and must change
 * together.
 */
#include "game/program.h"
#include "game/version.h"
#include "headless/headless_backend.h"
#include "runner/key_script.h"
#include "runner/options.h"
#include "runner/replay.h"
#include "runner/trace.h"
#include "screen/machine.h"
#include "screen/text/cp775.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using screen::Key;
using screen::ScriptKey;
using Why = screen::ProgramEnd::Why;

// ---------------------------------------------------------------------------------------------
// The key script

struct GoodScript {
    // UTF-8 text, with the script's own notation for named keys and waits.
    const char* script;
    // The exact result, waits included. A key given without a wait is compared using ScriptKey's
    // default.
    std::vector<ScriptKey> keys;
};

// Turns each byte into one character key without decoding, so non-ASCII expectations are given in
// code page 775: "\xCF\xD0\xFF" means three keys. The cast to an unsigned byte matters where char
// is signed, since 0xCF would otherwise be negative.
std::vector<ScriptKey> Chars(std::string_view bytes) {
    std::vector<ScriptKey> keys;
    for (char c : bytes)
        keys.push_back({Key::character(static_cast<std::uint8_t>(c))});
    return keys;
}

TEST(KeyScript, ReadsCharactersNamedKeysAndWaits) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Consecutive waits are summed for the next key: {wait 2} and {wait 007}, with a line break
    // between them, make 9 for 'a', and the sum is spent there, so 'b' has 0. "{{" yields one
    // brace and the rest of "{{Enter}" is then plain text. The last case shows that the largest
    // 64-bit wait is still accepted.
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
        // A failed parse stops the test here, with the parser's own position and message, since
        // there are no keys worth comparing.
        ASSERT_TRUE(runner::ParseKeyScript(c.script, keys, error))
            << c.script << ": " << error.line << ":" << error.column << " " << error.message;
        // Stops on a length mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(keys.size(), c.keys.size()) << c.script;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].key, c.keys[i].key) << c.script << " key " << i;
            EXPECT_EQ(keys[i].wait, c.keys[i].wait) << c.script << " key " << i;
        }
    }
}

// Positions count from 1. For a named key or a wait the column is that of its opening brace, so
// "xx{Enter" is at fault in column 3 and not at its end.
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
        // Failure leaves no partial result: "a\xFF" has a good first key, yet the list must come
        // back empty.
        EXPECT_TRUE(keys.empty()) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.column, c.column) << c.script;
        EXPECT_NE(error.message.find(c.says), std::string::npos)
            << c.script << ": " << error.message;
        // The command reports a fault as a single line, so a line break inside a faulty name, as
        // in "{Ent\ner}", must not reach the message.
        EXPECT_EQ(error.message.find('\n'), std::string::npos) << c.script;
    }
}

// ---------------------------------------------------------------------------------------------
// The headless backend's waits and poll limit, seen from the program's reads

std::vector<ScriptKey> Script(std::string_view text) {
    std::vector<ScriptKey> keys;
    runner::ScriptError error;
    // A bad script fails the calling test but does not stop it; the caller carries on with the
    // empty list.
    EXPECT_TRUE(runner::ParseKeyScript(text, keys, error)) << error.message;
    return keys;
}

// What a polling program saw of a run, and whether the poll limit ended it.
struct Polls {
    std::vector<std::string> seen; // what each INKEY$ returned, "" included
    bool stopped_by_limit = false;
};

// Polls INKEY$ until the run stops, at most `most` times.
Polls PollAll(const char* script, std::uint64_t limit, int most = 100) {
    const std::vector<ScriptKey> keys = Script(script);
    screen::HeadlessBackend backend(keys, limit);
    auto machine = std::make_unique<screen::Machine>(backend);
    Polls polls;
    try {
        // The count is bounded so that a limit that did not work would show up as a failed check
        // and not as a test that hangs.
        for (int i = 0; i < most; ++i)
            polls.seen.emplace_back(machine->INKEY().view());
    } catch (const screen::ProgramEnd& end) {
        // Both running out of iterations and ending for another reason leave this false.
        polls.stopped_by_limit = end.why == Why::PollLimit;
    }
    return polls;
}

TEST(Headless, TheRunStopsAtTheEmptyPollAfterTheLimit) {
    for (std::uint64_t limit : {0, 1, 5}) {
        const Polls polls = PollAll("", limit);
        EXPECT_TRUE(polls.stopped_by_limit);
        // The poll that breaks the limit throws before anything is stored, so the list holds
        // `limit` empty strings: with 0 the very first poll ends the run and nothing is seen.
        EXPECT_EQ(polls.seen, std::vector<std::string>(limit, "")) << limit;
    }
    // The count starts once the last key has been taken.
    const Polls after_keys = PollAll("{wait 2}a", 1);
    EXPECT_TRUE(after_keys.stopped_by_limit);
    // The first two empty strings come from the wait and do not use up the limit of 1. The one
    // after "a" does, and the poll after that throws.
    EXPECT_EQ(after_keys.seen, (std::vector<std::string>{"", "", "a", ""}));
}

TEST(Headless, AWaitHoldsTheNextKeyBackFromPollsOnly) {
    // The limit of 0 makes the test strict: had a wait's poll counted towards it, the run would
    // have stopped before "b". The separate waits of 1 before "c" act as one wait of 2.
    const Polls polls = PollAll("a{wait 3}b{wait 1}{wait 1}c", 0);
    EXPECT_EQ(polls.seen, (std::vector<std::string>{"a", "", "", "", "b", "", "", "c"}));

    // A blocking read takes the next key whatever its wait, and the count starts again from it.
    const std::vector<ScriptKey> keys = Script("{wait 50}a{wait 2}b");
    screen::HeadlessBackend backend(keys, 0);
    auto machine = std::make_unique<screen::Machine>(backend);
    // Takes "a" at once although its wait is 50, so none of those polls is left over to delay "b".
    EXPECT_EQ(machine->INPUT(), "a");
    EXPECT_TRUE(machine->INKEY().empty());
    EXPECT_TRUE(machine->INKEY().empty());
    // Two empty polls were owed since "a" was taken, so the third poll gets the key.
    EXPECT_EQ(machine->INKEY(), "b");
    try {
        (void)machine->INPUT();
        ADD_FAILURE() << "a blocking read with the script used up ends the run";
    } catch (const screen::ProgramEnd& end) {
        EXPECT_EQ(end.why, Why::KeysUsedUp);
    }
}

// A long wait's count reaches the trace whole, past where a 32-bit count would stop.
TEST(Headless, AWaitBeyondThirtyTwoBitsIsCountedWhole) {
    // 2^31 + 2 is 2147483650, just above 2147483647, the largest signed 32-bit value. A count
    // narrowed to int on its way to the observer would not come back equal.
    const std::uint64_t wait = std::uint64_t{1} << 31 | 2;
    const std::vector<ScriptKey> keys = {{Key::character('a'), wait}};
    screen::HeadlessBackend backend(keys, 0);
    auto machine = std::make_unique<screen::Machine>(backend);
    // The polls argument of key_taken is all this test needs; the other two callbacks are
    // overridden to do nothing.
    struct : screen::ReadObserver {
        void blocking_read_starts() override {}
        void key_taken(screen::Statement, Key, std::uint64_t polls) override { counted = polls; }
        void line_taken(const screen::Text&) override {}
        std::uint64_t counted = 0;
    } observer;
    machine->set_observer(&observer);
    // Makes over two billion polls, so this test is slow by design. The poll that finally returns
    // 'a' ends the loop and has already told the observer the count.
    while (machine->INKEY().empty()) {
    }
    EXPECT_EQ(observer.counted, wait);
}

// ---------------------------------------------------------------------------------------------
// The trace's records

TEST(Trace, NumbersAsTheTraceWritesThem) {
    // Whole floats are written with all their digits, others with the shortest text that reads
    // back as the same float: 0.1f is "0.1", not its value widened to a double. JSON has no
    // infinities or NaN, so those become quoted strings. Negative zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {3.0f, "3"},
        {-7.0f, "-7"},
        {16777216.0f, "16777216"},
        {1e20f, "100000002004087734272"}, // whole: every digit, no point, no exponent
        {0.1f, "0.1"},                    // not the double's 0.10000000149011612
        {0.3f, "0.3"},
        {-2.5f, "-2.5"},
        {103.25f, "103.25"},
        {1e-10f, "1e-10"},
        {std::numeric_limits<float>::infinity(), "\"inf\""},
        {-std::numeric_limits<float>::infinity(), "\"-inf\""},
        {std::numeric_limits<float>::quiet_NaN(), "\"nan\""},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(runner::FormatNumber(value), text) << text;
}

// Sets the fields to values that differ from one another where it can, so a record that mixed two
// of them up would not match SomeStateJson. The player tables are filled from index 1, and index
// 10 is the last player in the record.
game::GameState SomeState() {
    game::GameState state;
    state.ComputerPlays = 1;
    state.PlayerCount = 3;
    state.CurrentPlayer = 2;
    state.Die1 = 6;
    state.Die2 = 1;
    // The state's numbers are floats, and a fraction here checks that dice are not rounded to
    // whole numbers on their way into the record.
    state.Die3 = 0.5f;
    state.StopKey1 = screen::Text("\r");
    // The explicit length is needed because the first byte is 0: a plain C string would end there
    // and lose the H. The record shows the pair as [0,72].
    state.StopKey2 = std::string_view("\0H", 2);
    // Cp775 turns the UTF-8 literal into the bytes the game stores, so Ž is one byte (207) here
    // and becomes UTF-8 again in the record.
    state.PlayerTable.PlayerName[1] = screen::Text(screen::Cp775("ŽANA").view());
    state.PlayerTable.PlayerName[10] = screen::Text("X");
    state.PlayerTable.TrackPosition[1] = 45;
    state.PlayerTable.CellX[1] = 50;
    state.PlayerTable.CellY[1] = 60;
    state.PlayerTable.RestPending[1] = 1;
    state.PlayerTable.RestServed[2] = 1;
    state.PresenterOffset = 103;
    state.PresentsOffset = 209;
    // An infinite number must come out as the string "inf", which keeps the record valid JSON.
    state.TitleOffset = std::numeric_limits<float>::infinity();
    return state;
}

// The exact text for SomeState(), compared character by character, so field order and spacing
// count. Players 1 and 10 of the state are the first and last entries of the array; a new state
// field has to be added in both places.
const std::string SomeStateJson =
    R"({"computer_plays":1,"player_count":3,"current_player":2,"dice":[6,1,0.5],)"
    R"("stop_keys":[[13],[0,72],[]],"players":[)"
    R"({"name":"ŽANA","track_position":45,"cell_x":50,"cell_y":60,"rest_pending":1,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":1},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"X","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0}],)"
    R"("title":{"presenter_offset":103,"presents_offset":209,"title_offset":"inf"}})";

TEST(Trace, RecordsHaveTheirFieldsInOrder) {
    const game::GameState state = SomeState();
    // Character 13 is written as one byte, and the scan key in the next check as a 0 followed by
    // its code.
    EXPECT_EQ(runner::KeyRecord(1, screen::Statement::INPUT, Key::character(13), 0, 12, state),
              R"({"n":1,"stmt":"INPUT$","key":[13],"empty_polls":0,"mode":12,"state":)" +
                  SomeStateJson + "}");
    EXPECT_EQ(runner::KeyRecord(9, screen::Statement::INKEY, Key::scan(72), 4, 7, state),
              R"({"n":9,"stmt":"INKEY$","key":[0,72],"empty_polls":4,"mode":7,"state":)" +
                  SomeStateJson + "}");
    // The line appears twice: as readable UTF-8 with its quotes escaped, and as raw code page 775
    // bytes, where Ž is the single byte 207. The record's empty_polls is 0, as a line is read by
    // blocking.
    EXPECT_EQ(
        runner::LineRecord(4, screen::Text(screen::Cp775("ŽANA \"1\"").view()), 12, state),
        R"({"n":4,"stmt":"LINE INPUT","line":"ŽANA \"1\"","line_bytes":[207,65,78,65,32,34,49,34],)"
        R"("empty_polls":0,"mode":12,"state":)" +
            SomeStateJson + "}");
    EXPECT_EQ(runner::EndRecord(Why::KeysUsedUp, 7, state),
              R"({"end":"keys","mode":7,"state":)" + SomeStateJson + "}");
    // The lengths 15 and 13 are those of the expected beginnings. The rest of the record was
    // compared in full just above, so these two check the name of the ending.
    EXPECT_EQ(runner::EndRecord(Why::PollLimit, 7, state).substr(0, 15), R"({"end":"polls",)");
    EXPECT_EQ(runner::EndRecord(Why::End, 7, state).substr(0, 13), R"({"end":"END",)");
}

// ---------------------------------------------------------------------------------------------
// Whole runs in this process

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
  public:
    // The name joins the test's name, the process id and a running number, so tests run in
    // parallel processes and several folders within one test stay apart. It needs a running test,
    // since current_test_info() is null outside one.
    TempFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        path_ =
            fs::temp_directory_path() / ("dice-race-runner-" + std::string(test->name()) + "-" +
                                         std::to_string(::getpid()) + "-" + std::to_string(made++));
        // A folder left by a killed process with the same id would otherwise add its files to this
        // test's listing.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The overload with an error code does not throw on a file-system error, which matters in
        // a destructor: an exception leaving it would end the whole test program.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // Lists files and subfolders at any depth, as paths relative to the folder. The sort is needed
    // because the order of directory iteration is unspecified, and tests compare the list with a
    // fixed one.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(path_))
            all.push_back(entry.path().lexically_relative(path_).string());
        std::sort(all.begin(), all.end());
        return all;
    }

  private:
    // Shared by the folders of this process, and so tells apart two that one test holds at the
    // same time.
    static inline int made = 0;
    fs::path path_;
};

// Binary mode keeps the bytes as they are for PNG and WAV files. A file that cannot be opened
// reads as an empty string, so a test that needs the file must check for more than equality of two
// reads.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Keeps the fields in the order they were written, and throws on text that is not valid JSON,
// which fails the test.
nlohmann::ordered_json Parse(const std::string& line) {
    return nlohmann::ordered_json::parse(line);
}

// An output through a symbolic link lands where the link points, and the link stays; one that
// is no ordinary file (a device) is written in place, never renamed over.
TEST(Replay, OutputsFollowLinksAndLeaveDevicesInPlace) {
    TempFolder folder;
    // The old content must be gone afterwards: the check on real.jsonl compares the entire file.
    std::ofstream(folder / "real.jsonl") << "old";
    fs::create_symlink(folder / "real.jsonl", folder / "link.jsonl");
    fs::create_symlink("/dev/null", folder / "null.png");
    runner::ReplaySettings settings;
    settings.script = Script("a");
    settings.trace = folder / "link.jsonl";
    settings.final_picture = folder / "null.png";
    settings.keep_trace = true;
    settings.program = [](game::GameState&, screen::Machine& m) { (void)m.INPUT(); };
    // The program reads its one key and returns, which gives two trace lines: the key's record and
    // the end record.
    const runner::ReplayResult result = runner::Run(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    EXPECT_TRUE(fs::is_symlink(folder / "link.jsonl"));
    EXPECT_TRUE(fs::is_symlink(folder / "null.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(ReadAll(folder / "real.jsonl"), result.trace[0] + "\n" + result.trace[1] + "\n");
    // The list also shows that no temporary file stayed behind next to the link or its target.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.jsonl", "null.png", "real.jsonl"}));
}

// The head of a record: everything before its state.
std::string Head(const std::string& record) {
    // Cuts at the first ,"state" in the text. Quotes inside a string value are escaped in JSON, so
    // a typed line cannot contain that exact sequence and cut the head short.
    return record.substr(0, record.find(",\"state\""));
}

TEST(Replay, RecordsAreNumberedAndPicturesNamedAfterThem) {
    TempFolder folder;
    runner::ReplaySettings settings;
    // The keys are shared out in order: x to INPUT$, y to the first polling loop, z to the second
    // after two empty polls, ŽANA and Enter to LINE INPUT. Nothing is left for the last INPUT$,
    // which ends the run.
    settings.script = Script("xy{wait 2}zŽANA{Enter}");
    settings.shots = folder / "shots";
    settings.trace = folder / "trace.jsonl";
    settings.keep_trace = true;
    settings.program = [](game::GameState& state, screen::Machine& m) {
        (void)m.INPUT(); // 1, picture 0001
        // Changing the mode between two reads shows that a record takes the mode in force when its
        // key was read: 12 in record 1, and 7 from then on.
        m.SCREEN(7);
        while (m.INKEY().empty()) {
        } // 2
        while (m.INKEY().empty()) {
        } // 3, after two empty polls
        screen::Text name;
        m.LINE_INPUT("?", name); // 4, picture 0004
        state.PlayerTable.PlayerName[1] = name;
        (void)m.INPUT(); // no key left: picture 0005
    };
    const runner::ReplayResult result = runner::Run(settings);
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.end, Why::KeysUsedUp);
    // The closing record is not counted and has no number, hence four records but five trace
    // lines.
    EXPECT_EQ(result.records, 4u);
    ASSERT_EQ(result.trace.size(), 5u);
    EXPECT_EQ(ReadAll(*settings.trace), result.trace[0] + "\n" + result.trace[1] + "\n" +
                                            result.trace[2] + "\n" + result.trace[3] + "\n" +
                                            result.trace[4] + "\n");
    EXPECT_EQ(Head(result.trace[0]),
              R"({"n":1,"stmt":"INPUT$","key":[120],"empty_polls":0,"mode":12)");
    EXPECT_EQ(Head(result.trace[1]),
              R"({"n":2,"stmt":"INKEY$","key":[121],"empty_polls":0,"mode":7)");
    EXPECT_EQ(Head(result.trace[2]),
              R"({"n":3,"stmt":"INKEY$","key":[122],"empty_polls":2,"mode":7)");
    EXPECT_EQ(Head(result.trace[3]),
              R"({"n":4,"stmt":"LINE INPUT","line":"ŽANA","line_bytes":[207,65,78,65],)"
              R"("empty_polls":0,"mode":7)");
    EXPECT_EQ(Head(result.trace[4]), R"({"end":"keys","mode":7)");
    // The line's record is made before the program stores it; the last one after.
    EXPECT_EQ(Parse(result.trace[3])["state"]["players"][0]["name"], "");
    EXPECT_EQ(Parse(result.trace[4])["state"]["players"][0]["name"], "ŽANA");
    // Blocking reads get a picture and polls do not, so 0002 and 0003 are absent. The last read
    // found no key but had already begun, and its picture takes 0005, the number its record would
    // have had.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"shots", "shots/0001.png", "shots/0004.png",
                                                        "shots/0005.png", "trace.jsonl"}));
}

TEST(Replay, EachWayOfStoppingHasItsLastRecord) {
    // One ending: the script and poll limit that lead to it, and how many numbered records come
    // before the end record.
    struct Case {
        const char* script;
        std::uint64_t limit;
        Why end;
        std::uint64_t records;
    };
    const Case cases[] = {
        {"ab", 3, Why::End, 2},      // "b" reaches END
        {"a", 3, Why::PollLimit, 1}, // three empty polls, then the fourth stops
        {"a", 0, Why::PollLimit, 1},
        {"", 3, Why::KeysUsedUp, 0}, // the first blocking read finds nothing
    };
    for (const Case& c : cases) {
        runner::ReplaySettings settings;
        settings.script = Script(c.script);
        settings.poll_limit = c.limit;
        settings.keep_trace = true;
        // Counted by the program itself, independently of the backend's own count that the limit
        // works on.
        int empty_polls = 0;
        settings.program = [&](game::GameState&, screen::Machine& m) {
            (void)m.INPUT();
            for (;;) {
                // END ends the run from inside this endless loop; the other way out is the poll
                // that breaks the limit. Either way the lambda does not return normally.
                if (!m.INKEY().empty()) m.END();
                ++empty_polls;
            }
        };
        const runner::ReplayResult result = runner::Run(settings);
        EXPECT_EQ(result.end, c.end) << c.script;
        EXPECT_EQ(result.records, c.records) << c.script;
        // One more than the numbered records, for the end record, which the next check takes from
        // the back.
        ASSERT_EQ(result.trace.size(), c.records + 1) << c.script;
        EXPECT_EQ(Parse(result.trace.back())["end"], runner::EndName(c.end)) << c.script;
        if (c.end == Why::PollLimit) {
            // With a limit of 3 the program sees three empty polls, as the fourth does not return
            // to it. In the other cases the limit played no part in the ending.
            EXPECT_EQ(empty_polls, static_cast<int>(c.limit)) << c.script;
        }
    }
}

// Reads an open PNG back as palette indices, checking it is 8-bit indexed with the game's
// palette. The file stays open: closing it here, past the setjmp, would look to the compiler
// like a use after the close.
std::vector<std::uint8_t> ReadIndexedPng(std::FILE* file, int& width, int& height) {
    std::vector<std::uint8_t> indices;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back to this point, as no error handler was given
    // above. The empty result then fails the caller's comparison with a full picture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    EXPECT_EQ(colours, 16);
    // The second bound keeps the index inside the 16-colour table even if the file claims more
    // colours; the wrong count has been reported by then.
    for (int i = 0; i < colours && i < 16; ++i) {
        // Packs the three channels as 0xRRGGBB to match the form of the game's palette entries:
        // red 1, green 2, blue 3 would give 0x010203.
        const auto rgb = static_cast<std::uint32_t>(palette[i].red << 16 | palette[i].green << 8 |
                                                    palette[i].blue);
        EXPECT_EQ(rgb, screen::Palette[static_cast<std::size_t>(i)]) << "colour " << i;
    }
    // An 8-bit indexed picture has one byte per pixel, so width times height bytes hold it and a
    // row is exactly `width` bytes.
    indices.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        png_read_row(png, indices.data() + static_cast<std::ptrdiff_t>(y) * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return indices;
}

// Opens and closes the file around the reader above. A missing file gives an empty list and leaves
// width and height as they were.
std::vector<std::uint8_t> ReadIndexedPng(const fs::path& path, int& width, int& height) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    std::vector<std::uint8_t> indices = ReadIndexedPng(file, width, height);
    std::fclose(file);
    return indices;
}

TEST(Replay, PicturesHoldTheScreenAsItWasAndSoundIsKept) {
    TempFolder folder;
    runner::ReplaySettings settings;
    settings.script = Script("a");
    settings.shots = folder / "shots";
    settings.final_picture = folder / "final.png";
    settings.wav = folder / "sound.wav";
    // Includes both ends of the 16-bit range, so clipping or a lost sign would show in the file.
    const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768};
    settings.program = [&](game::GameState&, screen::Machine& m) {
        m.screen().at(3, 4) = 14; // in the picture taken when INPUT$ starts
        (void)m.INPUT();
        // Drawn after the blocking read, so it must be missing from picture 0001, which was taken
        // when that read started, and present in the final one.
        m.screen().at(639, 479) = 9; // only in the final one
        m.backend().sound(samples);
        m.END();
    };
    const runner::ReplayResult result = runner::Run(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;

    int width = 0, height = 0;
    // Starts as a blank 640x480 screen and follows the program: index 4 * 640 + 3 is x 3, y 4, and
    // the bottom right pixel is added before the second comparison.
    std::vector<std::uint8_t> expected(640 * 480, 0);
    expected[4 * 640 + 3] = 14;
    EXPECT_EQ(ReadIndexedPng(folder / "shots/0001.png", width, height), expected);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    expected[479 * 640 + 639] = 9;
    EXPECT_EQ(ReadIndexedPng(folder / "final.png", width, height), expected);

    const std::string wav = ReadAll(folder / "sound.wav");
    // The header takes 44 bytes and each sample two, so five samples make 54 bytes.
    ASSERT_EQ(wav.size(), 44u + 2 * samples.size());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Starts at 8 because bytes 4 to 7 hold the RIFF size.
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // Reads a little-endian 16-bit number. Without the casts a byte of 0x80 or more would be
    // sign-extended where char is signed, and would spoil the upper half.
    const auto u16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(wav[at]) |
                                static_cast<unsigned char>(wav[at + 1]) << 8);
    };
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u16(34), 16); // bits
    // The sample rate is a 32-bit field, put together from its two 16-bit halves.
    EXPECT_EQ(u16(24) | u16(26) << 16, screen::SampleRate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), samples[i]);
    // The sound is kept only when it is asked for.
    settings.wav.reset();
    settings.shots.reset();
    settings.final_picture.reset();
    // With no wav path set and keep_sound left alone, the same program still makes its sound, but
    // the result holds none of it.
    EXPECT_TRUE(runner::Run(settings).sound.empty());
}

// The program's own flow up to the first turn. The title wait takes the first key and discards
// it, even one that looks like an answer, and even one held back by a wait (a key typed while
// the title is still running is there when the title ends).
TEST(Replay, TheTitleKeyIsDiscardedAndTheQuestionsFollow) {
    // The second script differs just in a long wait before the title key. The same records are
    // expected from both, with empty_polls still 0, because the title key is taken by a blocking
    // read.
    for (const char* script :
         {"Tn2{Enter}ana{Enter}ben{Enter}", "{wait 100000}Tn2{Enter}ana{Enter}ben{Enter}"}) {
        TempFolder folder;
        runner::ReplaySettings settings;
        settings.script = Script(script);
        settings.poll_limit = 50;
        settings.shots = folder / "shots";
        settings.keep_trace = true;
        const runner::ReplayResult result = runner::Run(settings);
        // Five reads (title key, answer, number of players, two names) and the end record. The
        // checks below index up to 5, so a shorter trace has to stop the test here.
        ASSERT_EQ(result.trace.size(), 6u) << script;
        EXPECT_EQ(Head(result.trace[0]),
                  R"({"n":1,"stmt":"INPUT$","key":[84],"empty_polls":0,"mode":12)");
        EXPECT_EQ(Head(result.trace[1]),
                  R"({"n":2,"stmt":"INPUT$","key":[110],"empty_polls":0,"mode":12)");
        EXPECT_EQ(Head(result.trace[2]),
                  R"({"n":3,"stmt":"LINE INPUT","line":"2","line_bytes":[50],)"
                  R"("empty_polls":0,"mode":12)");
        EXPECT_EQ(Head(result.trace[3]),
                  R"({"n":4,"stmt":"LINE INPUT","line":"ana","line_bytes":[97,110,97],)"
                  R"("empty_polls":0,"mode":12)");
        // Each record shows the state before its key or line is acted on.
        EXPECT_EQ(Parse(result.trace[2])["state"]["player_count"], 0);
        // The line "2" shows its effect one record later: the count is still 0 in its own record
        // and 2 in the next.
        EXPECT_EQ(Parse(result.trace[3])["state"]["player_count"], 2);
        EXPECT_EQ(Parse(result.trace[3])["state"]["players"][0]["name"], "");
        // The name was typed as "ana" and is stored in capitals.
        EXPECT_EQ(Parse(result.trace[4])["state"]["players"][0]["name"], "ANA");
        // The first turn's dice poll without keys until the limit.
        EXPECT_EQ(Head(result.trace[5]), R"({"end":"polls","mode":7)");
        // The title key was T, which would have meant yes to the computer player; 0 shows that the
        // n after it was the answer used.
        EXPECT_EQ(result.state->ComputerPlays, 0.0f) << "the title key answered a question";
        EXPECT_EQ(result.state->PlayerCount, 2.0f);
        // Five blocking reads, five pictures. The run stopped at a poll, and so has no extra
        // picture for its ending.
        EXPECT_EQ(folder.names(),
                  (std::vector<std::string>{"shots", "shots/0001.png", "shots/0002.png",
                                            "shots/0003.png", "shots/0004.png", "shots/0005.png"}));
    }
}

// A whole game: every key is "n", which stops dice, ends the celebration and then answers the
// replay question, so the run ends by END, with the celebration's notes in the sound.
TEST(Replay, AWholeGameEndsByEndWithItsSound) {
    // The x is spent on the title. T and 1 then choose the computer and one human player, and the
    // rest names that player.
    std::string script = "xT1{Enter}ana{Enter}";
    // Adds 1600 keys, meant to be more than a game needs. The surplus does no harm, since END
    // stops the run with keys still unread.
    for (int turn = 0; turn < 400; ++turn)
        script += "{wait 3}n{wait 5}n{wait 2}nn";
    runner::ReplaySettings settings;
    settings.script = Script(script);
    settings.keep_trace = true;
    // Asks for the samples in the result without writing a WAV file.
    settings.keep_sound = true;
    const runner::ReplayResult result = runner::Run(settings);
    EXPECT_EQ(result.end, Why::End);
    // The checks below look at the last three lines, so there must be at least three.
    ASSERT_GE(result.trace.size(), 3u);
    const std::size_t last = result.trace.size() - 1;
    EXPECT_EQ(Head(result.trace[last]), R"({"end":"END","mode":7)");
    // The celebration finds its key by INKEY$; the replay question takes its own by INPUT$.
    const auto answer = Parse(result.trace[last - 1]);
    EXPECT_EQ(answer["stmt"], "INPUT$");
    EXPECT_EQ(answer["key"], nlohmann::ordered_json::array({110}));
    EXPECT_EQ(answer["mode"], 7);
    // The line before the answer is the key that ended the celebration, still on the mode 12
    // screen; the question itself is asked in mode 7.
    EXPECT_EQ(Parse(result.trace[last - 2])["stmt"], "INKEY$");
    EXPECT_EQ(Parse(result.trace[last - 2])["mode"], 12);
    // Numbers run from 1 without gaps, across key and line records alike. The end record at `last`
    // has none and is left out.
    for (std::size_t i = 0; i < last; ++i)
        EXPECT_EQ(Parse(result.trace[i])["n"], i + 1);
    // Three notes of about half a second each.
    EXPECT_GT(result.sound.size(), static_cast<std::size_t>(screen::SampleRate));
    EXPECT_LT(result.sound.size(), static_cast<std::size_t>(2 * screen::SampleRate));
}

// The replay question after a celebration: t and n answer like T and N, any other key asks
// again on the same 320x200 screen, and T leads to a cleared 640x480 screen for the next game.
TEST(Replay, TheReplayQuestionTakesTAndNInEitherCase) {
    struct Case {
        const char* keys;
        Why end;
        int questions; // how often the question was asked
        int mode;      // the screen the run stopped on
    };
    // In "{Enter}5x{Esc}{Up}n" five keys are refused and the sixth is accepted, so the question is
    // asked six times. After T the script is empty, and the next blocking read ends the run on the
    // new game's screen.
    for (const Case& c :
         {Case{"n", Why::End, 1, 7}, Case{"N", Why::End, 1, 7},
          Case{"{Enter}5x{Esc}{Up}n", Why::End, 6, 7}, Case{"t", Why::KeysUsedUp, 1, 12},
          Case{"{Enter}T", Why::KeysUsedUp, 2, 12}}) {
        runner::ReplaySettings settings;
        settings.script = Script(c.keys);
        settings.keep_trace = true;
        int questions = 0;
        // Stays empty when the answer is n, because the run then ends inside AskReplay and the
        // copy is not reached.
        std::optional<screen::Screen> after_t;
        settings.program = [&](game::GameState&, screen::Machine& m) {
            m.SCREEN(12); // where the celebration leaves the program
            // Leaves a mark on the screen, so that the later check for a blank one would fail if
            // nothing had been cleared.
            m.PSET(5, 5, 14);
            // Counts questions by counting the blocking reads that start, as each asking waits for
            // one key. A local struct cannot use the enclosing variables directly, hence the
            // reference passed in.
            struct Count final : screen::ReadObserver {
                int& asked;
                explicit Count(int& a) : asked(a) {}
                void blocking_read_starts() override { ++asked; }
                void key_taken(screen::Statement, Key, std::uint64_t) override {}
                void line_taken(const screen::Text&) override {}
            } count(questions);
            m.set_observer(&count);
            game::AskReplay(m);
            // Must come before the INPUT$ below, or that read would be counted as one more
            // question.
            m.set_observer(nullptr);
            // Copies the screen as the next game would find it, before the read that ends the run.
            after_t = m.screen();
            (void)m.INPUT(); // the next game's first read: the script is used up here
        };
        const runner::ReplayResult result = runner::Run(settings);
        EXPECT_EQ(result.end, c.end) << c.keys;
        EXPECT_EQ(questions, c.questions) << c.keys;
        EXPECT_EQ(result.screen->mode, c.mode) << c.keys;
        if (c.end == Why::KeysUsedUp) {
            ASSERT_TRUE(after_t) << c.keys;
            EXPECT_EQ(after_t->mode, 12);
            EXPECT_TRUE(std::all_of(after_t->pixels.begin(), after_t->pixels.end(),
                                    [](screen::Colour p) { return p == 0; }))
                << "the next game starts on a cleared screen";
        } else {
            // The question stands on row 12 from column 12 of the 320x200 screen.
            int ink = 0;
            // Text cells are 8x8 pixels here: row 12 starts at (12 - 1) * 8 = 88 and ends at 95,
            // and column 12 also starts at 88. The range up to 239 is 19 characters wide. Counting
            // pixels of colour 15 checks that text stands there without fixing its wording.
            for (int y = 88; y <= 95; ++y)
                for (int x = 88; x <= 239; ++x)
                    ink += result.screen->at(x, y) == 15;
            EXPECT_GT(ink, 100) << c.keys;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The command line

// Parses `--type a --seed TEXT`; the message when it is refused, empty when it is taken.
std::string SeedRead(const std::string& text, double& seed) {
    // Five entries, which is the count handed to ParseCommandLine; the two must be changed
    // together.
    const char* argv[] = {"dice-race-replay", "--type", "a", "--seed", text.c_str()};
    runner::ReplaySettings settings;
    std::string message;
    const auto read = runner::ParseCommandLine(5, argv, -1, settings, message);
    // Copied out even when the text is refused, so the caller looks at the seed only after an
    // empty message.
    seed = settings.seed;
    if (read == runner::CommandLine::Run) return "";
    // An empty return means that the seed was taken, so a refusal without a message needs some
    // text of its own to be told apart.
    return message.empty() ? "(refused without a message)" : message;
}

TEST(Options, TheSeedIsAnyDecimalNumberNearestADouble) {
    // Covers the accepted forms: a sign, a missing whole or fractional part, leading zeros, an
    // exponent in either case. Numbers too small for a double become 0 and are not refused,
    // however many digits they have, while those too large are in the other table.
    const struct {
        std::string text;
        double seed;
    } taken[] = {
        {"7", 7},
        {"+1", 1},
        {"-2.5", -2.5},
        {".5", 0.5},
        {"5.", 5},
        {"0001.2500", 1.25},
        {"1E+2", 100},
        {"12345678901234567890123456789", 1.2345678901234568e28},
        {"1" + std::string(300, '0'), 1e300},
        {"0." + std::string(5000, '0') + "1", 0}, // too small for a double: 0
        {"1e-400", 0},
        {"-1e-400", -0.0},
        {"4.9e-324", 4.9e-324}, // the least double there is, not rounded away
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : taken) {
        double seed = -1;
        EXPECT_EQ(SeedRead(c.text, seed), "") << c.text.substr(0, 40);
        // Compared exactly, with no tolerance, since the nearest double is required. Under == the
        // values -0.0 and 0 are equal, so the sign of a zero is not tested.
        EXPECT_EQ(seed, c.seed) << c.text.substr(0, 40);
    }
    // A well-formed number that is too large gets a different message from text that is not a
    // number. Spaces, hexadecimal, "inf", "nan" and a decimal comma count as the latter.
    const struct {
        std::string text;
        const char* says;
    } refused[] = {
        {"1e309", "beyond the range of a double"},
        {"-1e309", "beyond the range of a double"},
        {"1" + std::string(400, '0'), "beyond the range of a double"},
        {"", "not a number"},
        {"+", "not a number"},
        {".", "not a number"},
        {"++1", "not a number"},
        {"1e", "not a number"},
        {"e5", "not a number"},
        {"1.2.3", "not a number"},
        {" 1", "not a number"},
        {"1 ", "not a number"},
        {"0x10", "not a number"},
        {"inf", "not a number"},
        {"nan", "not a number"},
        {"1,5", "not a number"},
    };
    for (const auto& c : refused) {
        double seed = 0;
        const std::string message = SeedRead(c.text, seed);
        EXPECT_NE(message.find("--seed: "), std::string::npos) << c.text << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.text << ": " << message;
        // The message quotes the refused text. Looking for the opening quote and the first 40
        // characters leaves room for a long text, such as the 401-digit number, to be cut short in
        // the message.
        EXPECT_NE(message.find("\"" + c.text.substr(0, 40)), std::string::npos) << message;
    }
}

// ---------------------------------------------------------------------------------------------
// The real executable

struct Outcome {
    // Keeps -1 when the command did not exit by itself, which no expected exit status can equal.
    int status = -1;
    std::string standard_error;
};

// Runs the runner with these arguments (already quoted for the shell), after the shell text
// `before` ("ulimit -f 1;", or "COMMAND |" to feed it through a pipe). Its standard input is
// the given text, unless it comes through a pipe or the arguments redirect it again.
Outcome RunReplay(const TempFolder& folder, const std::string& arguments,
                  const std::string& standard_input = "", const std::string& before = "") {
    // The input and error files lie beside the folder, not in it, so they do not appear in the
    // names() that tests compare.
    const fs::path input =
        folder.path().parent_path() / (folder.path().filename().string() + ".in");
    const fs::path errors =
        folder.path().parent_path() / (folder.path().filename().string() + ".err");
    std::ofstream(input, std::ios::binary) << standard_input;
    const bool piped = before.ends_with('|');
    // A redirection here would win over the pipe and cut it off, so a piped command gets none.
    // Otherwise the arguments come after this one, so a redirection of theirs, such as
    // "</dev/zero", replaces it.
    const std::string redirect = piped ? " " : " <'" + input.string() + "' ";
    const std::string command = before + " '" + DICE_RACE_REPLAY + "'" + redirect + arguments +
                                " 2>'" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // The raw value from system() packs the exit status with other facts and must be unpacked. A
    // command ended by a signal is reported as -1.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.standard_error = ReadAll(errors);
    fs::remove(input);
    fs::remove(errors);
    return outcome;
}

// Every output option but `except`, each into the folder.
std::string Outputs(const TempFolder& folder, std::string_view except = "") {
    const std::pair<const char*, const char*> outputs[] = {{"--trace", "trace.jsonl"},
                                                           {"--shots", "shots"},
                                                           {"--final", "final.png"},
                                                           {"--wav", "sound.wav"}};
    // Each option ends in a space, so the result can be put straight before or after other
    // arguments.
    std::string arguments;
    for (const auto& [option, name] : outputs)
        if (option != except)
            arguments += std::string(option) + " '" + (folder / name).string() + "' ";
    return arguments;
}

TEST(ReplayCommand, BadOptionsAndScriptsGetOneLineAndNoFiles) {
    TempFolder folder;
    const fs::path script = folder / "script.txt";
    std::ofstream(script) << "ab\n  {Foo}\n";
    // A sparse file far beyond the longest script.
    const fs::path huge = folder / "huge.txt";
    std::ofstream{huge};
    // Gives the file a size of 2 GiB without writing its content, so the test stays quick.
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    const std::string bound = std::to_string(runner::MaxScriptBytes);
    const std::string past_bound = std::to_string(runner::MaxScriptBytes + 1);
    // `before` is shell text put ahead of the command, used here to pipe in an exact number of
    // bytes.
    struct Case {
        std::string arguments;
        const char* says;
        std::string before = "";
    };
    // Where a case does not redirect or pipe its input, "--keys -" reads "a\tb", whose tab is at
    // 1:2. The pairs around the length bound tell two faults apart: one byte past it is "too
    // long", while exactly at it the script is read and its first zero byte is the fault.
    const Case cases[] = {
        {"", "exactly one of --keys"},
        {"--type a --keys '" + script.string() + "'", "exactly one of --keys"},
        {"--keys '" + script.string() + "'", ":2:3: unknown key name {Foo}"},
        {"--type 'x{Up'", "--type:1:2:"},
        {"--keys -", "standard input:1:2: control character U+0009"},
        {"--keys '" + (folder / "missing").string() + "'", "cannot read"},
        {"--type a --seed x", "--seed"},
        {"--type a --seed nan", "--seed"},
        {"--type a --poll-limit -1", "--poll-limit"},
        {"--type a --poll-limit 99999999999999999999", "--poll-limit"},
        {"--type a --poll-limit", "--poll-limit"},
        {"--type a --frobnicate", "--frobnicate"},
        {"--type a extra", "extra"},
        {"--type a --trace '" + folder.path().string() + "'", "--trace"},
        {"--type a --final '" + (folder / "no/such/final.png").string() + "'", "--final"},
        {"--type a --shots '" + script.string() + "'", "--shots"},
        // Endless and huge sources are refused at the bound; a read error or a failing
        // standard input is no empty script.
        {"--keys /dev/zero", "\"/dev/zero\": script too long"},
        {"--keys /dev/urandom", "\"/dev/urandom\": script too long"},
        {"--keys - </dev/zero", "standard input: script too long"},
        {"--keys '" + huge.string() + "'", "huge.txt\": script too long"},
        {"--keys -", "standard input: script too long", "head -c " + past_bound + " /dev/zero |"},
        // At the bound the script is read whole, and its first key is at fault.
        {"--keys -", "standard input:1:1: control character U+0000",
         "head -c " + bound + " /dev/zero |"},
        {"--keys /proc/self/mem", "cannot read \"/proc/self/mem\""},
        {"--keys - <&-", "cannot read standard input"},
        {"--keys - <'" + folder.path().string() + "'", "cannot read standard input"},
    };
    for (const Case& c : cases) {
        // The last option named is the one at fault; every other output is asked for.
        const std::size_t last = c.arguments.rfind("--");
        // Taken out of the outputs so that it is not given twice. For "--type a --trace '...'"
        // this is "--trace". When the option ends the text, find gives npos, and substr stops at
        // the end of the string by itself.
        const std::string option =
            last == std::string::npos
                ? ""
                : c.arguments.substr(last, c.arguments.find(' ', last) - last);
        const Outcome outcome =
            RunReplay(folder, Outputs(folder, option) + c.arguments, "a\tb", c.before);
        // Status 2 marks bad options and scripts, apart from the 1 used for faults of a run.
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        EXPECT_NE(outcome.standard_error.find(c.says), std::string::npos)
            << c.arguments << ": " << outcome.standard_error;
        // An empty text would make size() - 1 below wrap round to the value of npos, and the check
        // for one line would pass.
        ASSERT_FALSE(outcome.standard_error.empty());
        EXPECT_EQ(outcome.standard_error.find('\n'), outcome.standard_error.size() - 1)
            << c.arguments << ": " << outcome.standard_error;
        // The other outputs were asked for in every case, so finding just the two input files
        // shows that the fault was noticed before anything was created.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"huge.txt", "script.txt"}))
            << c.arguments;
    }
}

TEST(ReplayCommand, TheSameScriptAndSeedGiveTheSameFiles) {
    TempFolder first, second, other_seed;
    // One human and the computer, whose dice come from the random numbers.
    const std::string script = "xT1{Enter}ana{Enter}{wait 3}a{wait 5}b{wait 2}c d"
                               "{wait 7}a{wait 1}b{wait 4}c d{wait 2}a{wait 9}b{wait 3}c d";
    // The first run gets its script through standard input and the second through --type, so equal
    // files also show that the two routes give the same keys. The third changes nothing but the
    // seed.
    const Outcome a = RunReplay(first, "--keys - --seed 7 " + Outputs(first), script);
    const Outcome b = RunReplay(second, "--type '" + script + "' --seed 7 " + Outputs(second));
    const Outcome c =
        RunReplay(other_seed, "--type '" + script + "' --seed 12345 " + Outputs(other_seed));
    ASSERT_EQ(a.status, 0) << a.standard_error;
    ASSERT_EQ(b.status, 0) << b.standard_error;
    ASSERT_EQ(c.status, 0) << c.standard_error;
    EXPECT_TRUE(a.standard_error.empty());
    const std::vector<std::string> names = first.names();
    EXPECT_EQ(names, second.names());
    EXPECT_NE(std::find(names.begin(), names.end(), "shots/0001.png"), names.end());
    for (const std::string& name : names)
        if (!fs::is_directory(first / name)) {
            // Compares the bytes of the trace, pictures and sound alike.
            EXPECT_EQ(ReadAll(first / name), ReadAll(second / name)) << name;
        }
    // The computer's dice depend on the seed, so the traces must differ; if they did not, the
    // equality above would say nothing about the seed.
    EXPECT_NE(ReadAll(first / "trace.jsonl"), ReadAll(other_seed / "trace.jsonl"));

    // Every line is a record; the last one says how the run ended.
    std::ifstream trace(first / "trace.jsonl");
    std::string line, last;
    std::uint64_t n = 0;
    while (std::getline(trace, line)) {
        const auto record = Parse(line);
        if (record.contains("end")) {
            last = line;
            continue;
        }
        // Once an end record has been seen, another numbered record is an error.
        EXPECT_TRUE(last.empty()) << "a record after the last one";
        // Expects 1, 2, 3 and so on without a gap, as n is raised before the comparison.
        EXPECT_EQ(record["n"], ++n);
    }
    // A trace without an end record leaves `last` empty, and parsing that throws and fails the
    // test.
    const auto end = Parse(last);
    EXPECT_TRUE(end["end"] == "END" || end["end"] == "keys" || end["end"] == "polls");
}

// Out of memory is a fault of the run like any other: one line and status 1, nothing written.
TEST(ReplayCommand, RunningOutOfMemoryIsOneLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
#endif
#endif
    TempFolder folder;
    const fs::path script = folder / "script.txt";
    // One byte under the bound, so the length is accepted and it is the memory for that many keys
    // that runs out.
    std::ofstream(script) << std::string(runner::MaxScriptBytes - 1, 'a');
    // The shell's -v limit is in units of 1024 bytes, about 146 MiB here, and is inherited by the
    // command started after it.
    const Outcome outcome = RunReplay(folder, "--keys '" + script.string() + "' " + Outputs(folder),
                                      "", "ulimit -v 150000;");
    // Status 1, not 2: the options and the script were in order and the run itself failed.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.standard_error, "dice-race-replay: out of memory\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"script.txt"});
}

TEST(ReplayCommand, HelpAndVersionAreNoFault) {
    TempFolder folder;
    // The redirection is part of the arguments, so the shell applies it to the runner's standard
    // output and the help text stays out of the test log.
    EXPECT_EQ(RunReplay(folder, "--help >/dev/null").status, 0);
    const fs::path version = folder.path() / "version.txt";
    EXPECT_EQ(RunReplay(folder, "--version >'" + version.string() + "'").status, 0);
    // Exactly one line, with the same version constant that the game is built with.
    EXPECT_EQ(ReadAll(version), std::string("dice-race-replay ") + game::Version + "\n");
}

} // namespace
