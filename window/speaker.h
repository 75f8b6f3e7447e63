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
    // Closes the device, if it answers within a bounded wait. False when it did not: its thread
    // is left waiting, and SDL's audio must then be left as it is, as closing it would wait too.
    bool close();

  private:
    void open();
    bool working();

    SDL_AudioDeviceID device_ = 0;
    bool tried_ = false;
    // A device whose thread stopped taking samples (its write never returns) is left open, and
    // unused: closing it would wait for that thread.
    bool stalled_ = false;
    std::uint32_t last_queued_ = 0; // bytes queued at the last look
    std::uint64_t moved_ms_ = 0;    // when the queue last went down, or was empty
};

} // namespace window
