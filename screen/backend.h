#pragma once
// What differs between a window and a test: the few things a machine asks of the world outside.

#include "screen/key_queue.h"

#include <cstdint>
#include <span>

namespace screen {

struct Framebuffer;

enum class Wait {
    Poll,     // let in what has arrived, return at once
    UntilKey, // sleep on events until the type-ahead buffer holds a key
};

// The speaker's samples: mono, this many a second.
inline constexpr int SampleRate = 44100;
// What the speaker may still have queued when sound() returns.
inline constexpr double SoundAhead = 0.05;

class Backend {
  public:
    virtual ~Backend() = default;

    // The machine's type-ahead buffer, the only place keys wait: a backend types each key into
    // it as it arrives, one at a time. The machine connects its own buffer when it is made, and
    // only then; a backend serves one machine at a time and outlives it. A backend that hands
    // the calls on to another passes the connection on too (ForwardingBackend does).
    virtual void connect(KeyQueue* keys) { keys_ = keys; }

    // Shows the framebuffer as it stands now. The machine draws on as soon as this returns, so a
    // backend that shows the picture later (at the display's next refresh) cannot just look at
    // the framebuffer then, with one exception: the machine shows what it drew before each call
    // that can wait (take_keys, sound, sleep_until), so during those calls the framebuffer is the
    // one last presented. A backend may keep the reference for them, until the next present().
    virtual void present(const Framebuffer& framebuffer) = 0;

    // Lets in the keys that have arrived. UntilKey returns once the buffer holds a key.
    virtual void take_keys(Wait wait) = 0;

    // Queues mono samples at SampleRate for the speaker and returns once no more than SoundAhead
    // seconds of them is still to be heard. False when there is no speaker: the machine then
    // lets the notes take their time in silence.
    virtual bool sound(std::span<const std::int16_t> samples) = 0;

    // Seconds on a steady clock. A headless clock moves only when the machine sleeps.
    virtual double clock() = 0;
    virtual void sleep_until(double when) = 0;

    // Seconds since midnight, with hundredths, for TIMER.
    virtual double time_of_day() = 0;

  protected:
    // Types a key into the machine's buffer; false when it is full (the key is dropped) or no
    // machine is connected.
    bool type(Key key) { return keys_ && keys_->push(key); }
    bool key_waiting() const { return keys_ && !keys_->empty(); }

  private:
    KeyQueue* keys_ = nullptr;
};

// Thrown to unwind the one flow of control when the program ends: END, a closed window, or a
// headless run that has nothing more to give. Only the front ends catch it.
struct ProgramEnd {
    enum class Why { End, WindowClosed, KeysUsedUp, PollLimit };
    Why why;
};

// Hands every call on to another backend. A backend that watches or changes a few of the calls
// derives from it and overrides only those; the keys reach the machine through either.
class ForwardingBackend : public Backend {
  public:
    explicit ForwardingBackend(Backend& to) : to_(to) {}

    void connect(KeyQueue* keys) override {
        Backend::connect(keys);
        to_.connect(keys);
    }
    void present(const Framebuffer& framebuffer) override { to_.present(framebuffer); }
    void take_keys(Wait wait) override { to_.take_keys(wait); }
    bool sound(std::span<const std::int16_t> samples) override { return to_.sound(samples); }
    double clock() override { return to_.clock(); }
    void sleep_until(double when) override { to_.sleep_until(when); }
    double time_of_day() override { return to_.time_of_day(); }

  private:
    Backend& to_;
};

} // namespace screen
