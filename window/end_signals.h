#pragma once
// The signals that ask the program to end (an interrupt from the terminal, a termination):
// taken by the window's own handler, so that they end the game however full SDL's queue is,
// and end it anyway, with one line and status 1, when the display stops answering.

namespace window {

// Takes the signals over; before the display is opened, which may already not answer.
void CatchEndSignals();
// A signal asked the program to end.
bool EndSignalled();

} // namespace window
