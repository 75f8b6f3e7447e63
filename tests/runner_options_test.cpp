// The runner's command line: the options, the seed, and the scripts it refuses.
#include "game/version.h"
#include "runner/messages.h"
#include "runner/options.h"
#include "tests/runner_support.h"

#include <gtest/gtest.h>

namespace {

using namespace runner_test;
namespace fs = std::filesystem;

// Parses `--type a --seed TEXT`; the message when it is refused, empty when it is taken.
std::string SeedRead(const std::string& text, double& seed) {
    const char* argv[] = {"dice-race-replay", "--type", "a", "--seed", text.c_str()};
    runner::ReplaySettings settings;
    std::string message;
    const auto read = runner::ParseCommandLine(5, argv, -1, settings, message);
    seed = settings.seed;
    if (read == runner::CommandLine::Run) return "";
    return message.empty() ? "(refused without a message)" : message;
}

// The long texts are built with append, not a literal + a string: GCC 12 warns falsely of
// overlapping copies in that operator+ at -O2 and above (GCC bug 105651).
TEST(Options, TheSeedIsAnyDecimalNumberNearestADouble) {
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
        {std::string("1").append(300, '0'), 1e300},
        {std::string("0.").append(5000, '0').append("1"), 0}, // too small for a double: 0
        {"1e-400", 0},
        {"-1e-400", -0.0},
        {"4.9e-324", 4.9e-324}, // the least double there is, not rounded away
        {"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : taken) {
        double seed = -1;
        EXPECT_EQ(SeedRead(c.text, seed), "") << c.text.substr(0, 40);
        EXPECT_EQ(seed, c.seed) << c.text.substr(0, 40);
    }
    const struct {
        std::string text;
        const char* says;
    } refused[] = {
        {"1e309", "beyond the range of a double"},
        {"-1e309", "beyond the range of a double"},
        {std::string("1").append(400, '0'), "beyond the range of a double"},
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
        EXPECT_NE(message.find(std::string("\"").append(c.text, 0, 40)), std::string::npos)
            << message;
    }
}

TEST(ReplayCommand, BadOptionsAndScriptsGetOneLineAndNoFiles) {
    TempFolder folder;
    const fs::path script = folder / "script.txt";
    std::ofstream(script) << "ab\n  {Foo}\n";
    // A sparse file far beyond the longest script.
    const fs::path huge = folder / "huge.txt";
    std::ofstream(huge).close();
    fs::resize_file(huge, std::uintmax_t{2} << 30);
    const std::string bound = std::to_string(runner::MaxScriptBytes);
    const std::string past_bound = std::to_string(runner::MaxScriptBytes + 1);
    struct Case {
        std::string arguments;
        std::string says;
        std::string before{};
    };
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
        // Waits and a poll limit that would keep a run busy for years are refused before it
        // starts, at the bound a run may make or one given.
        {"--type 'xT1{Enter}ana{Enter}{wait 18446744073709551615}n'",
         "--type: the waits and --poll-limit ask for 18446744073709551615 polls, more than the "
         "100000000 a run may make (--max-polls)"},
        {"--type a --poll-limit 18446744073709551615", "a run may make (--max-polls)"},
        {"--type '{wait 60000000}a{wait 40000000}b' --poll-limit 1",
         "ask for 100000001 polls, more than the 100000000"},
        {"--type '{wait 3}a' --poll-limit 3 --max-polls 5", "ask for 6 polls, more than the 5"},
        {"--keys '" + script.string() + "' --max-polls x", "--max-polls: not a whole number"},
        {"--type a --frobnicate", "--frobnicate"},
        {"--type a extra", "extra"},
        {"--type a --trace '" + folder.path().string() + "'", "--trace"},
        {"--type a --final '" + (folder / "no/such/final.png").string() + "'",
         "--final: no such folder for \"" + (folder / "no/such/final.png").string() + "\""},
        {"--type a --shots '" + (folder / "no/such/").string() + "'",
         "--shots: no such folder for \"" + (folder / "no/such/").string() + "\""},
        // Two outputs on one path, however it is written, or an output among the pictures.
        {"--type a --wav '" + (folder / "final.png").string() + "'",
         "--wav \"" + (folder / "final.png").string() + "\" is the same file as --final"},
        {"--type a --wav '" + folder.path().string() + "/./final.png'", "same file as --final"},
        {"--type a --shots '" + folder.path().string() + "/'", "lies in the pictures' folder"},
        {"--type a --shots '" + (folder / "trace.jsonl").string() + "'",
         "lies in the pictures' folder"},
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
        const std::string option =
            last == std::string::npos
                ? ""
                : c.arguments.substr(last, c.arguments.find(' ', last) - last);
        const Outcome outcome =
            RunReplay(folder, Outputs(folder, option) + c.arguments, "a\tb", c.before);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        EXPECT_NE(outcome.standard_error.find(c.says), std::string::npos)
            << c.arguments << ": " << outcome.standard_error;
        ASSERT_FALSE(outcome.standard_error.empty());
        EXPECT_EQ(outcome.standard_error.find('\n'), outcome.standard_error.size() - 1)
            << c.arguments << ": " << outcome.standard_error;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"huge.txt", "script.txt"}))
            << c.arguments;
    }
}

TEST(ReplayCommand, HelpAndVersionAreNoFault) {
    TempFolder folder;
    EXPECT_EQ(RunReplay(folder, "--help >/dev/null").status, 0);
    const fs::path version = folder.path() / "version.txt";
    EXPECT_EQ(RunReplay(folder, "--version >'" + version.string() + "'").status, 0);
    EXPECT_EQ(ReadAll(version), std::string("dice-race-replay ") + game::Version + "\n");
}

// Whatever a name holds, a message naming it stays one line, and shows the name so that it can
// be told from the text around it.
TEST(Options, NamesInMessagesKeepToTheirLine) {
    const struct {
        std::string name;
        std::string shown;
    } names[] = {
        {"a\nb", R"("a\nb")"},
        {"a\r\nb", R"("a\r\nb")"},
        {"tab\there", R"("tab\there")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"esc\x1b[2Jape", R"("esc\x1b[2Jape")"},
        {"next\xC2\x85line", R"("next\u0085line")"},
        {"ąžuolas", R"("ąžuolas")"},
    };
    TempFolder folder;
    for (const auto& c : names) {
        EXPECT_EQ(runner::Quoted(c.name), c.shown);
        const std::string missing = (folder / c.name).string();
        const std::string in_missing = (folder / c.name / "f.png").string();
        const std::vector<std::vector<const char*>> command_lines = {
            {"--keys", missing.c_str()},
            {"--type", "a", "--final", in_missing.c_str()},
            {"--type", "a", "--seed", c.name.c_str()},
            {"--type", "a", "--poll-limit", c.name.c_str()},
        };
        for (const auto& arguments : command_lines) {
            std::vector<const char*> argv = {"dice-race-replay"};
            argv.insert(argv.end(), arguments.begin(), arguments.end());
            runner::ReplaySettings settings;
            std::string message;
            EXPECT_EQ(runner::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), -1,
                                               settings, message),
                      runner::CommandLine::Bad);
            EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
            EXPECT_NE(message.find(c.shown.substr(1, c.shown.size() - 2)), std::string::npos)
                << message;
        }
    }
    // A fault met while writing names its file the same way.
    const Outcome outcome = RunReplay(
        folder, "--type xT --trace '" + (folder / "t\n.jsonl").string() + "'", "", "ulimit -f 1;");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(std::count(outcome.standard_error.begin(), outcome.standard_error.end(), '\n'), 1)
        << outcome.standard_error;
    EXPECT_NE(outcome.standard_error.find(R"(t\n.jsonl")"), std::string::npos)
        << outcome.standard_error;
}

// The bound on a run's polls takes what it says, and the run makes them all.
TEST(ReplayCommand, ARunMayMakeAsManyPollsAsItsBound) {
    TempFolder folder;
    const fs::path trace = folder / "t.jsonl";
    for (const char* bound : {"--max-polls 6", "--max-polls 18446744073709551615"}) {
        const Outcome outcome = RunReplay(
            folder, std::string("--type 'xT1{Enter}ana{Enter}{wait 3}n' --poll-limit 3 --trace '") +
                        trace.string() + "' " + bound);
        EXPECT_EQ(outcome.status, 0) << bound << ": " << outcome.standard_error;
        EXPECT_NE(ReadAll(trace).find(R"("end":"polls")"), std::string::npos) << bound;
    }
}

// Help or a version that cannot be written is a fault of its own, said in one line.
TEST(ReplayCommand, HelpThatCannotBeWrittenIsAFault) {
    TempFolder folder;
    for (const char* arguments : {"--version >/dev/full", "--help >/dev/full", "--version >&-"}) {
        const Outcome outcome = RunReplay(folder, arguments);
        EXPECT_EQ(outcome.status, 1) << arguments;
        EXPECT_TRUE(outcome.standard_error.starts_with(
            "dice-race-replay: cannot write the standard output: "))
            << arguments << ": " << outcome.standard_error;
        EXPECT_EQ(std::count(outcome.standard_error.begin(), outcome.standard_error.end(), '\n'), 1)
            << outcome.standard_error;
    }
}

} // namespace
