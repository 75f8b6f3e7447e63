#pragma once
// The window's event pump: keys typed into the window, the fullscreen toggle, closing, and
// what tells the picture to be drawn again.

#include "screen/key_queue.h"
#include "window/x11.h"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace window {

class Video;

class EventPump {
  public:
    // `type` takes each key as it arrives, also while the machine is not asking for one (during
    // a frame's wait, a pause, a note).
    EventPump(SDL_Window* window, Video& video, std::function<void(screen::Key)> type);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every event that has arrived. Closing the window, or a signal to end, ends the
    // program (ProgramEnd), seen before anything else that waits, however much does.
    void handle_pending();
    // Sleeps on events for at most `ms` milliseconds and handles what arrived.
    void wait(int ms);

  private:
    void handle(const SDL_Event& event);
    void end_if_asked() const;
    // Sees every event SDL queues, also those its full queue would drop: a quit is noted
    // here, and what the game never reads is not queued at all.
    static int sift(void* data, SDL_Event* event);
    // Whether SDL's pump is worth its system calls: something arrived, or it is time to look
    // for what does not come through the display's connection (a signal, which SDL turns into
    // a close).
    bool worth_pumping();
    void type_text(std::string_view utf8);

    Video& video_;
    std::function<void(screen::Key)> type_;
    std::unique_ptr<XConnection> x_; // null off X: then SDL's pump does all
    std::uint64_t last_pump_ms_ = 0;
    std::atomic<bool> quit_{false}; // set wherever SDL queues its events from
    int pumped_keys_ = 0;           // keys SDL's present pump has queued
};

} // namespace window
