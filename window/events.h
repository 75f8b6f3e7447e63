#pragma once
// The window's event pump: keys typed into the window, closing, and what the picture must
// hear of (the fullscreen toggle, what tells it to be drawn again), which it reports.

#include "screen/key_queue.h"
#include "window/x11.h"

#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace window {

// What happened to the window in one look at its events, for its picture.
struct WindowNews {
    bool exposed = false;      // exposed, restored or its render targets lost: to be drawn again
    bool resized = false;      // what was drawn for it is gone
    bool device_reset = false; // the renderer lost its textures
    bool moved = false;        // perhaps to a display of another refresh rate
    int fullscreen_asks = 0;   // presses of the fullscreen toggle, each a switch
};

class EventPump {
  public:
    // `type` takes each key as it arrives, also while the machine is not asking for one (during
    // a frame's wait, a pause, a note).
    EventPump(SDL_Window* window, std::function<void(screen::Key)> type);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Handles every event that has arrived. Closing the window, or a signal to end, ends the
    // program (ProgramEnd), seen before anything else that waits, however much does.
    [[nodiscard]] WindowNews handle_pending();
    // Sleeps on events for at most `ms` milliseconds and handles what arrived.
    [[nodiscard]] WindowNews wait(int ms);

  private:
    void handle(const SDL_Event& event);
    void handle_all();
    void end_if_asked() const;
    // Sees every event SDL queues, also those its full queue would drop: a quit is noted
    // here, and what the game never reads is not queued at all.
    static int sift(void* data, SDL_Event* event);
    // Whether SDL's pump is worth its system calls: something arrived, or it is time to look
    // for what does not come through the display's connection (a signal, which SDL turns into
    // a close).
    bool worth_pumping();
    void type_text(std::string_view utf8);

    WindowNews news_; // since the last report
    std::function<void(screen::Key)> type_;
    std::unique_ptr<XConnection> x_; // null off X: then SDL's pump does all
    std::uint64_t last_pump_ms_ = 0;
    std::atomic<bool> quit_{false}; // set wherever SDL queues its events from
    int pumped_keys_ = 0;           // keys SDL's present pump has queued
};

} // namespace window
