// dice-race-replay: the game without a window, played from a key script.
#include "runner/options.h"
#include "runner/replay.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    runner::ReplaySettings settings;
    std::string message;
    switch (runner::ParseCommandLine(argc, argv, std::cin, settings, message)) {
    case runner::CommandLine::Help: std::cout << message; return 0;
    case runner::CommandLine::Bad: std::cerr << "dice-race-replay: " << message << '\n'; return 2;
    case runner::CommandLine::Run: break;
    }
    try {
        const runner::ReplayResult result = runner::Run(settings);
        if (result.error.empty()) return 0;
        std::cerr << "dice-race-replay: " << result.error << '\n';
    } catch (const std::exception& fault) {
        std::cerr << "dice-race-replay: " << fault.what() << '\n';
    }
    return 1;
}
