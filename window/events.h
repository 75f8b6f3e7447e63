#pragma once
// The window's event pump: keys typed into the window, the fullscreen toggle, closing, and
// what tells the picture to be drawn again.

#include "screen/key_queue.h"

#include <SDL.h>
#include <functional>
#include <string_view>

namespace window {

class Video;

class EventPump {
  public:
    // `type` takes each key as it arrives, also while the machine is not asking for one (during
    // a frame's wait, a pause, a note).
    EventPump(Video& video, std::function<void(screen::Key)> type)
        : video_(video), type_(std::move(type)) {}

    // Handles every event that has arrived. Closing the window ends the program (ProgramEnd).
    void handle_pending();
    // Sleeps on events for at most `ms` milliseconds and handles what arrived.
    void wait(int ms);

  private:
    void handle(const SDL_Event& event);
    void type_text(std::string_view utf8);

    Video& video_;
    std::function<void(screen::Key)> type_;
};

} // namespace window
