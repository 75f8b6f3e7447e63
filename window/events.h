#pragma once
// The window's event pump: keys typed into the window, the fullscreen toggle, closing, and
// what tells the picture to be drawn again.

#include "screen/key_queue.h"

#include <SDL.h>
#include <string_view>

namespace window {

class Video;

class EventPump {
  public:
    explicit EventPump(Video& video) : video_(video) {}

    // Handles every event that has arrived. Closing the window ends the program (ProgramEnd).
    void handle_pending();
    // Sleeps on events for at most `ms` milliseconds and handles what arrived.
    void wait(int ms);

    // Keys that arrive while the machine is not asking for them (during a frame's wait, a
    // pause, a note), kept until it does.
    screen::KeyQueue& typed() { return typed_; }

  private:
    void handle(const SDL_Event& event);
    void type_text(std::string_view utf8);

    Video& video_;
    screen::KeyQueue typed_;
};

} // namespace window
