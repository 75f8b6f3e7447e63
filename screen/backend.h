#pragma once
// What differs between a window and a test: the few things a machine asks of the world outside.

#include <cstdint>
#include <span>

namespace screen {

struct Screen;
class KeyQueue;

enum class Wait {
    Poll,     // hand over what has arrived, return at once
    UntilKey, // sleep on events until the type-ahead buffer holds a key
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Shows the screen as it stands now.
    virtual void present(const Screen& screen) = 0;

    // Moves the keys that have arrived into the type-ahead buffer.
    virtual void take_keys(KeyQueue& keys, Wait wait) = 0;

    // Queues mono samples at SampleRate for the speaker and returns once no more than a short
    // stretch (about 50 ms) of them is still to be heard.
    virtual void sound(std::span<const std::int16_t> samples) = 0;

    // Seconds on a steady clock. A headless clock moves only when the machine sleeps.
    virtual double clock() = 0;
    virtual void sleep_until(double when) = 0;

    // Seconds since midnight, with hundredths, for TIMER.
    virtual double time_of_day() = 0;
};

// Thrown to unwind the one flow of control when the program ends: END, a closed window, or a
// headless run that has nothing more to give. Only the front ends catch it.
struct ProgramEnd {
    enum class Why { End, WindowClosed, KeysUsedUp, PollLimit };
    Why why;
};

} // namespace screen
