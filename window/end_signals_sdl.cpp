#include "window/end_signals.h"

// Where the system has no signals of this kind, SDL's own handling stays: it turns what it
// catches into a quit event, which the event pump sees first.

namespace window {

void CatchEndSignals() {}

bool EndSignalled() {
    return false;
}

} // namespace window
