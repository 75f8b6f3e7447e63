#pragma once
// One headless run of the game: a key script in; the trace, the pictures and the sound out.

#include "game/game_state.h"
#include "headless/headless_backend.h"
#include "screen/backend.h"
#include "screen/framebuffer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace screen {
class Machine;
}

namespace runner {

// What runs on the machine: the game's whole program, unless a test puts a small one in its
// place. A program that returns has ended as if by END.
using Program = std::function<void(game::GameState&, screen::Machine&)>;

inline constexpr std::uint64_t DefaultPollLimit = 10000;
// The most polls a run may be asked for, its waits and its poll limit together: at the window's
// sixty polls a second, nineteen days of play; without a window, about twenty seconds.
inline constexpr std::uint64_t DefaultMaxPolls = 100'000'000;

struct ReplaySettings {
    headless::KeyScript script;
    double seed = 0;
    // Once the script is used up, N empty INKEY$ polls in a row return "" to the program and
    // the next empty poll stops the run (0: the first one does).
    std::uint64_t poll_limit = DefaultPollLimit;

    // The outputs; each is written only when asked for.
    std::optional<std::filesystem::path> trace; // JSON Lines
    std::optional<std::filesystem::path> shots; // a directory for NNNN.png
    std::optional<std::filesystem::path> final_picture;
    std::optional<std::filesystem::path> wav;

    // For tests in the same process: another program in place of the game's (empty: the game),
    // and keep the trace's lines and the sound in the result.
    Program program;
    bool keep_trace = false;
    bool keep_sound = false;
};

struct ReplayResult {
    screen::ProgramEnd::Why end = screen::ProgramEnd::Why::End;
    std::uint64_t records = 0; // key and line records, the last record not counted
    // A fault in writing an output (the run itself went on to its end); empty when none.
    std::string error;

    // The run as it stopped.
    std::unique_ptr<game::GameState> state;
    std::unique_ptr<screen::Framebuffer> framebuffer;
    std::vector<std::string> trace;  // with keep_trace: every record, the last included
    std::vector<std::int16_t> sound; // with keep_sound or a wav file
};

// Plays the program from its start until it stops. The settings are taken as they are: the
// command line's checks come before this.
ReplayResult Run(const ReplaySettings& settings);
// The same, handing the script itself to the run rather than a copy of it.
ReplayResult Run(ReplaySettings&& settings);

} // namespace runner
