// Whole runs and what they write: the trace, the pictures and the sound, in this process and
// through the runner's command.
#include "game/program.h"
#include "runner/output_file.h"
#include "runner/png.h"
#include "runner/replay.h"
#include "runner/trace.h"
#include "screen/machine.h"
#include "tests/runner_support.h"
#include "tests/test_door.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <png.h>

namespace {

using namespace runner_test;
namespace fs = std::filesystem;
using screen::Key;
using Why = screen::ProgramEnd::Why;

// An output through a symbolic link lands where the link points, and the link stays; one that
// is no ordinary file (a device) is written in place, never renamed over.
TEST(Replay, OutputsFollowLinksAndLeaveDevicesInPlace) {
    TempFolder folder;
    std::ofstream(folder / "real.jsonl") << "old";
    fs::create_symlink(folder / "real.jsonl", folder / "link.jsonl");
    fs::create_symlink("/dev/null", folder / "null.png");
    runner::ReplaySettings settings;
    settings.script = Script("a");
    settings.trace = folder / "link.jsonl";
    settings.final_picture = folder / "null.png";
    settings.keep_trace = true;
    settings.program = [](game::GameState&, screen::Machine& m) { (void)m.INPUT(); };
    const runner::ReplayResult result = runner::Run(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;
    EXPECT_TRUE(fs::is_symlink(folder / "link.jsonl"));
    EXPECT_TRUE(fs::is_symlink(folder / "null.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(ReadAll(folder / "real.jsonl"), result.trace[0] + "\n" + result.trace[1] + "\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.jsonl", "null.png", "real.jsonl"}));
}

// Unnamed temporary files, and the hidden ones that stand in where a file system has none, both
// end as the target, new or replaced, with nothing else left in the folder.
TEST(Replay, BothKindsOfTemporaryFileEndAsTheTarget) {
    for (const bool unnamed : {true, false}) {
        TempFolder folder;
        std::ofstream(folder / "old.png") << "old";
        fs::permissions(folder / "old.png",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        runner::AllowUnnamedTemporaryFiles(unnamed);
        runner::ReplaySettings settings;
        settings.script = Script("a");
        settings.trace = folder / "new.jsonl";
        settings.final_picture = folder / "old.png";
        settings.keep_trace = true;
        settings.program = [](game::GameState&, screen::Machine& m) { (void)m.INPUT(); };
        const runner::ReplayResult result = runner::Run(settings);
        runner::AllowUnnamedTemporaryFiles(true);
        ASSERT_TRUE(result.error.empty()) << result.error;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"new.jsonl", "old.png"})) << unnamed;
        EXPECT_EQ(ReadAll(folder / "new.jsonl"), result.trace[0] + "\n" + result.trace[1] + "\n");
        EXPECT_EQ(ReadAll(folder / "old.png").substr(1, 3), "PNG") << unnamed;
        EXPECT_EQ(fs::status(folder / "old.png").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << unnamed;
    }
}

// The head of a record: everything before its state.
std::string Head(const std::string& record) {
    return record.substr(0, record.find(",\"state\""));
}

TEST(Replay, RecordsAreNumberedAndPicturesNamedAfterThem) {
    TempFolder folder;
    runner::ReplaySettings settings;
    settings.script = Script("xy{wait 2}zŽANA{Enter}");
    settings.shots = folder / "shots";
    settings.trace = folder / "trace.jsonl";
    settings.keep_trace = true;
    settings.program = [](game::GameState& state, screen::Machine& m) {
        (void)m.INPUT(); // 1, picture 0001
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
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"shots", "shots/0001.png", "shots/0004.png",
                                                        "shots/0005.png", "trace.jsonl"}));
}

TEST(Replay, EachWayOfStoppingHasItsLastRecord) {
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
        int empty_polls = 0;
        settings.program = [&](game::GameState&, screen::Machine& m) {
            (void)m.INPUT();
            for (;;) {
                if (!m.INKEY().empty()) m.END();
                ++empty_polls;
            }
        };
        const runner::ReplayResult result = runner::Run(settings);
        EXPECT_EQ(result.end, c.end) << c.script;
        EXPECT_EQ(result.records, c.records) << c.script;
        ASSERT_EQ(result.trace.size(), c.records + 1) << c.script;
        EXPECT_EQ(Parse(result.trace.back())["end"], runner::EndName(c.end)) << c.script;
        if (c.end == Why::PollLimit) {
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
    for (int i = 0; i < colours && i < 16; ++i) {
        const auto rgb = static_cast<std::uint32_t>(palette[i].red << 16 | palette[i].green << 8 |
                                                    palette[i].blue);
        EXPECT_EQ(rgb, screen::Palette[static_cast<std::size_t>(i)]) << "colour " << i;
    }
    indices.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        png_read_row(png, indices.data() + static_cast<std::ptrdiff_t>(y) * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return indices;
}

std::vector<std::uint8_t> ReadIndexedPng(const fs::path& path, int& width, int& height) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    std::vector<std::uint8_t> indices = ReadIndexedPng(file, width, height);
    std::fclose(file);
    return indices;
}

// Memory the encoder cannot have, at any of its requests, is said as such: never as a failed
// write, and never a crash.
TEST(Replay, APictureWithoutMemoryIsOutOfMemory) {
    static int requests = 0, refused = -1;
    const runner::PngMemory failing{[](std::size_t size) -> void* {
                                        return requests++ == refused ? nullptr : std::malloc(size);
                                    },
                                    std::free};
    screen::Framebuffer picture;
    picture.at(3, 4) = 14;
    int written = 0;
    for (refused = 0; refused < 100 && written == 0; ++refused) {
        requests = 0;
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        const runner::PngEncoded encoded = runner::EncodePng(file, picture, failing);
        std::fclose(file);
        if (encoded == runner::PngEncoded::Written) {
            written = refused;
            break;
        }
        EXPECT_EQ(encoded, runner::PngEncoded::OutOfMemory) << "request " << refused;
    }
    EXPECT_GT(written, 2) << "the encoder asks for memory more than twice";
    EXPECT_LT(written, 100);
    // A write that fails is a failed write.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(runner::EncodePng(full, picture), runner::PngEncoded::WriteFailed);
    std::fclose(full);
}

TEST(Replay, PicturesHoldTheScreenAsItWasAndSoundIsKept) {
    TempFolder folder;
    runner::ReplaySettings settings;
    settings.script = Script("a");
    settings.shots = folder / "shots";
    settings.final_picture = folder / "final.png";
    settings.wav = folder / "sound.wav";
    const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768};
    settings.program = [&](game::GameState&, screen::Machine& m) {
        screen::TestDoor::framebuffer(m).at(3, 4) = 14; // in the picture taken when INPUT$ starts
        (void)m.INPUT();
        screen::TestDoor::framebuffer(m).at(639, 479) = 9; // only in the final one
        screen::TestDoor::backend(m).sound(samples);
        m.END();
    };
    const runner::ReplayResult result = runner::Run(settings);
    ASSERT_TRUE(result.error.empty()) << result.error;

    int width = 0, height = 0;
    std::vector<std::uint8_t> expected(640 * 480, 0);
    expected[4 * 640 + 3] = 14;
    EXPECT_EQ(ReadIndexedPng(folder / "shots/0001.png", width, height), expected);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    expected[479 * 640 + 639] = 9;
    EXPECT_EQ(ReadIndexedPng(folder / "final.png", width, height), expected);

    const std::string wav = ReadAll(folder / "sound.wav");
    ASSERT_EQ(wav.size(), 44u + 2 * samples.size());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    const auto u16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(wav[at]) |
                                static_cast<unsigned char>(wav[at + 1]) << 8);
    };
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u16(34), 16); // bits
    EXPECT_EQ(u16(24) | u16(26) << 16, screen::SampleRate);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), samples[i]);
    // The sound is kept only when it is asked for.
    settings.wav.reset();
    settings.shots.reset();
    settings.final_picture.reset();
    EXPECT_TRUE(runner::Run(settings).sound.empty());
}

// The program's own flow up to the first turn. The title wait takes the first key and discards
// it, even one that looks like an answer, and even one held back by a wait (a key typed while
// the title is still running is there when the title ends).
TEST(Replay, TheTitleKeyIsDiscardedAndTheQuestionsFollow) {
    for (const char* script :
         {"Tn2{Enter}ana{Enter}ben{Enter}", "{wait 100000}Tn2{Enter}ana{Enter}ben{Enter}"}) {
        TempFolder folder;
        runner::ReplaySettings settings;
        settings.script = Script(script);
        settings.poll_limit = 50;
        settings.shots = folder / "shots";
        settings.keep_trace = true;
        const runner::ReplayResult result = runner::Run(settings);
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
        EXPECT_EQ(Parse(result.trace[3])["state"]["player_count"], 2);
        EXPECT_EQ(Parse(result.trace[3])["state"]["players"][0]["name"], "");
        EXPECT_EQ(Parse(result.trace[4])["state"]["players"][0]["name"], "ANA");
        // The first turn's dice poll without keys until the limit.
        EXPECT_EQ(Head(result.trace[5]), R"({"end":"polls","mode":7)");
        EXPECT_EQ(result.state->ComputerPlays, 0.0f) << "the title key answered a question";
        EXPECT_EQ(result.state->PlayerCount, 2.0f);
        EXPECT_EQ(folder.names(),
                  (std::vector<std::string>{"shots", "shots/0001.png", "shots/0002.png",
                                            "shots/0003.png", "shots/0004.png", "shots/0005.png"}));
    }
}

// A whole game: every key is "n", which stops dice, ends the celebration and then answers the
// replay question, so the run ends by END, with the celebration's notes in the sound.
TEST(Replay, AWholeGameEndsByEndWithItsSound) {
    std::string script = "xT1{Enter}ana{Enter}";
    for (int turn = 0; turn < 400; ++turn)
        script += "{wait 3}n{wait 5}n{wait 2}nn";
    runner::ReplaySettings settings;
    settings.script = Script(script);
    settings.keep_trace = true;
    settings.keep_sound = true;
    const runner::ReplayResult result = runner::Run(settings);
    EXPECT_EQ(result.end, Why::End);
    ASSERT_GE(result.trace.size(), 3u);
    const std::size_t last = result.trace.size() - 1;
    EXPECT_EQ(Head(result.trace[last]), R"({"end":"END","mode":7)");
    // The celebration finds its key by INKEY$; the replay question takes its own by INPUT$.
    const auto answer = Parse(result.trace[last - 1]);
    EXPECT_EQ(answer["stmt"], "INPUT$");
    EXPECT_EQ(answer["key"], nlohmann::ordered_json::array({110}));
    EXPECT_EQ(answer["mode"], 7);
    EXPECT_EQ(Parse(result.trace[last - 2])["stmt"], "INKEY$");
    EXPECT_EQ(Parse(result.trace[last - 2])["mode"], 12);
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
    for (const Case& c :
         {Case{"n", Why::End, 1, 7}, Case{"N", Why::End, 1, 7},
          Case{"{Enter}5x{Esc}{Up}n", Why::End, 6, 7}, Case{"t", Why::KeysUsedUp, 1, 12},
          Case{"{Enter}T", Why::KeysUsedUp, 2, 12}}) {
        runner::ReplaySettings settings;
        settings.script = Script(c.keys);
        settings.keep_trace = true;
        int questions = 0;
        std::optional<screen::Framebuffer> after_t;
        settings.program = [&](game::GameState& s, screen::Machine& m) {
            m.SCREEN(12); // where the celebration leaves the program
            m.PSET(5, 5, 14);
            struct Count final : screen::ReadObserver {
                int& asked;
                explicit Count(int& a) : asked(a) {}
                void blocking_read_starts() override { ++asked; }
                void key_taken(screen::Statement, Key, std::uint64_t) override {}
                void line_taken(const screen::Text&) override {}
            } count(questions);
            m.set_observer(&count);
            game::AskReplay(s, m);
            m.set_observer(nullptr);
            after_t = m.framebuffer();
            (void)m.INPUT(); // the next game's first read: the script is used up here
        };
        const runner::ReplayResult result = runner::Run(settings);
        EXPECT_EQ(result.end, c.end) << c.keys;
        EXPECT_EQ(questions, c.questions) << c.keys;
        EXPECT_EQ(result.framebuffer->mode, c.mode) << c.keys;
        if (c.end == Why::KeysUsedUp) {
            ASSERT_TRUE(after_t) << c.keys;
            EXPECT_EQ(after_t->mode, 12);
            EXPECT_TRUE(std::all_of(after_t->pixels.begin(), after_t->pixels.end(),
                                    [](screen::Colour p) { return p == 0; }))
                << "the next game starts on a cleared screen";
        } else {
            // The question stands on row 12 from column 12 of the 320x200 screen.
            int ink = 0;
            for (int y = 88; y <= 95; ++y)
                for (int x = 88; x <= 239; ++x)
                    ink += result.framebuffer->at(x, y) == 15;
            EXPECT_GT(ink, 100) << c.keys;
        }
    }
}

TEST(ReplayCommand, TheSameScriptAndSeedGiveTheSameFiles) {
    TempFolder first, second, other_seed;
    // One human and the computer, whose dice come from the random numbers.
    const std::string script = "xT1{Enter}ana{Enter}{wait 3}a{wait 5}b{wait 2}c d"
                               "{wait 7}a{wait 1}b{wait 4}c d{wait 2}a{wait 9}b{wait 3}c d";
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
            EXPECT_EQ(ReadAll(first / name), ReadAll(second / name)) << name;
        }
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
        EXPECT_TRUE(last.empty()) << "a record after the last one";
        EXPECT_EQ(record["n"], ++n);
    }
    const auto end = Parse(last);
    EXPECT_TRUE(end["end"] == "END" || end["end"] == "keys" || end["end"] == "polls");
}

TEST(ReplayCommand, FoldersMayEndInSlashes) {
    TempFolder folder;
    const std::string made = (folder / "made").string() + "//", there = folder.path().string();
    const Outcome outcome = RunReplay(folder, "--type xT --shots '" + made + "' --final '" + there +
                                                  "/final.png' --trace '" + there + "//t.jsonl'");
    EXPECT_EQ(outcome.status, 0) << outcome.standard_error;
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"final.png", "made", "made/0001.png", "made/0002.png",
                                        "made/0003.png", "t.jsonl"}));
}

} // namespace
