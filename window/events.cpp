/*
 * Turns SDL's events into keys for type_, calls on the video, or the exception that ends the
 * program. handle_pending empties the queue without blocking, while wait first sleeps for a
 * bounded time; both pass what they find to handle, which decides what each event does.
 * last_pump_ms_ is shared between them to limit how long polling can be put off.
 */
#include "window/events.h"

#include "screen/backend.h"
#include "screen/text/cp775.h"
#include "screen/text/encoding.h"
#include "window/keys.h"
#include "window/video.h"

#include <algorithm>

namespace window {

void EventPump::type_text(std::string_view utf8) {
    while (!utf8.empty()) {
        std::size_t length = 1;
        const auto point = screen::DecodeUtf8(utf8, length);
        // Comes before the checks, so that a skipped character is still consumed and the loop
        // moves on.
        utf8.remove_prefix(length);
        if (!point || *point < 32 || *point == 127) continue;
        // A character the code page lacks is dropped: it has no byte to arrive as.
        if (const auto byte = screen::Cp775Byte(*point)) type_(screen::Key::character(*byte));
    }
}

void EventPump::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Unwinds through handle_pending or wait to their caller, leaving later events in the
        // queue unhandled.
        throw screen::ProgramEnd{screen::ProgramEnd::Why::WindowClosed};
    case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        const KeyOutcome outcome = TranslateKeyPress({keysym.sym, keysym.scancode, keysym.mod});
        if (outcome.action == KeyOutcome::Action::ToggleFullscreen) {
            // Holding the keys down switches once; a key that types does repeat.
            if (!event.key.repeat) video_.toggle_fullscreen();
        } else if (outcome.action == KeyOutcome::Action::Type) {
            type_(outcome.key);
        }
        break;
    }
    case SDL_TEXTINPUT:
        type_text(event.text.text);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            video_.redraw();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            video_.resized();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
            video_.read_refresh_rate();
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        video_.redraw();
        break;
    case SDL_RENDER_DEVICE_RESET:
        video_.device_reset();
        break;
    default:
        break;
    }
}

namespace {
// A signal is seen at the latest this long after it came.
constexpr std::uint64_t LongestUnpumpedMs = 100;
} // namespace

bool EventPump::worth_pumping() {
    if (!x_ || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x_->events_waiting()) return true;
    return SDL_GetTicks64() - last_pump_ms_ >= LongestUnpumpedMs;
}

void EventPump::handle_pending() {
    if (!worth_pumping()) return;
    last_pump_ms_ = SDL_GetTicks64();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

void EventPump::wait(int ms) {
    if (!x_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) {
            handle(event);
            handle_pending();
        }
        return;
    }
    // The sleep ends at the next due poll if that comes before ms. With the last poll 30 ms ago,
    // until_pump is 70: a wait of 500 sleeps at most 70 and then polls, so it may return early,
    // while a wait of 20 polls only if something arrived.
    const auto unpumped = SDL_GetTicks64() - last_pump_ms_;
    const int until_pump =
        unpumped >= LongestUnpumpedMs ? 0 : static_cast<int>(LongestUnpumpedMs - unpumped);
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x_->wait(std::min(ms, until_pump)) ||
        until_pump <= ms)
        handle_pending();
}

} // namespace window
