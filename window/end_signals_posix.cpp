#include "window/end_signals.h"

#include <SDL.h>
#include <csignal>
#include <unistd.h>

namespace window {

namespace {

// Time for the game to end in order after a signal. Past it, it is stuck on a display that does
// not answer (a call of the X library waits on the server for ever, and takes up its wait again
// after the signal), and the process ends without it.
constexpr unsigned GraceSeconds = 2;

volatile std::sig_atomic_t signalled = 0;

void Asked(int) {
    if (!signalled) alarm(GraceSeconds);
    signalled = 1;
}

void Stuck(int) {
    constexpr char Line[] = "dice-race: the display does not answer; ending without it\n";
    [[maybe_unused]] const auto written = write(STDERR_FILENO, Line, sizeof Line - 1);
    _exit(1);
}

void Handle(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

void CatchEndSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Handle(SIGINT, Asked);
    Handle(SIGTERM, Asked);
    Handle(SIGALRM, Stuck);
}

bool EndSignalled() {
    return signalled != 0;
}

} // namespace window
