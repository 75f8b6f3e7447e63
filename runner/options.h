#pragma once
// The runner's command line:
//     dice-race-replay (--keys FILE | --type TEXT) [--seed N] [--trace FILE] [--shots DIR]
//                      [--final FILE] [--wav FILE] [--poll-limit N]
//     dice-race-replay --help | --version

#include "runner/replay.h"

#include <string>

namespace runner {

enum class CommandLine {
    Run,  // settings filled, the script read and checked
    Help, // message holds what to print: the usage, or the version
    Bad,  // message holds one line saying what is wrong and where
};

// Reads the options and the key script (from its file, the standard input given as an open
// file descriptor, or the command line) and checks all of it before anything runs or is
// written.
CommandLine ParseCommandLine(int argc, const char* const* argv, int standard_input,
                             ReplaySettings& settings, std::string& message);

} // namespace runner
