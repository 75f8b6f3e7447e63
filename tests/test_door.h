#pragma once
// What only a test may do to a machine: set pixels behind the painter's back (unnoted, so the
// machine does not know they changed), type into its buffer, and call its backend directly.

#include "screen/machine.h"

namespace screen {

struct TestDoor {
    static Framebuffer& framebuffer(Machine& machine) { return machine.canvas_.framebuffer; }
    static KeyQueue& keys(Machine& machine) { return machine.keys_; }
    static Backend& backend(const Machine& machine) { return *machine.backend_; }
};

} // namespace screen
