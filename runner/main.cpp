// dice-race-replay: the game without a window, played from a key script.
#include "runner/options.h"
#include "runner/output_file.h"
#include "runner/replay.h"
#include "runner/script_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <utility>

namespace {

// Status 2: the command line or its script is at fault, nothing was written; 1: the run could
// not do what it was asked (an output could not be written, memory ran out).
int Replay(int argc, char** argv) {
    runner::ReplaySettings settings;
    std::string message;
    switch (runner::ParseCommandLine(argc, argv, runner::StandardInput, settings, message)) {
    case runner::CommandLine::Help:
        // Help that never reached its reader (a full disk, a closed output) is a fault.
        if (std::fwrite(message.data(), 1, message.size(), stdout) != message.size() ||
            std::fflush(stdout) != 0) {
            std::cerr << "dice-race-replay: cannot write the standard output: "
                      << std::strerror(errno) << '\n';
            return 1;
        }
        return 0;
    case runner::CommandLine::Bad:
        std::cerr << "dice-race-replay: " << message << '\n';
        return 2;
    case runner::CommandLine::Run:
        break;
    }
    const runner::ReplayResult result = runner::Run(std::move(settings));
    if (result.error.empty()) return 0;
    std::cerr << "dice-race-replay: " << result.error << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    runner::RemovePendingFilesOnSignals();
    try {
        return Replay(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "dice-race-replay: out of memory\n";
    } catch (const std::exception& fault) {
        std::cerr << "dice-race-replay: " << fault.what() << '\n';
    } catch (...) {
        std::cerr << "dice-race-replay: an unexpected fault\n";
    }
    return 1;
}
