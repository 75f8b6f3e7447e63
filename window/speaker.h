#pragma once
// The window's speaker: SDL's audio device, opened at the first note.

#include <SDL.h>
#include <cstdint>
#include <span>

namespace window {

class Speaker {
  public:
    Speaker() = default;
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Queues mono samples at the machine's sample rate. False when nothing will be heard: no
    // device (said once on standard error), or one that stopped working.
    bool queue(std::span<const std::int16_t> samples);
    // Seconds of sound still queued; 0 once the device stopped working.
    double queued_seconds();

  private:
    void open();
    bool working();

    SDL_AudioDeviceID device_ = 0;
    bool tried_ = false;
};

} // namespace window
