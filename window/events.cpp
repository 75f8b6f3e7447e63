#include "window/events.h"

#include "screen/backend.h"
#include "screen/text/cp775.h"
#include "screen/text/encoding.h"
#include "window/end_signals.h"
#include "window/keys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace window {

namespace {
// A signal is seen at the latest this long after it came.
constexpr std::uint64_t LongestUnpumpedMs = 100;
// Keys taken in at one look: what the type-ahead can hold, and so no more than SDL's queue,
// with the events it makes of each, can.
constexpr int KeyRoom = static_cast<int>(screen::KeyQueue::Capacity);
// Keys between two sorts inside one of SDL's pumps.
constexpr int SortEvery = 64;
} // namespace

EventPump::EventPump(SDL_Window* window, std::function<void(screen::Key)> type)
    : type_(std::move(type)), x_(XConnection::open(window)) {
    SDL_SetEventFilter(sift, this);
}

EventPump::~EventPump() {
    SDL_SetEventFilter(nullptr, nullptr);
}

int EventPump::sift(void* data, SDL_Event* event) {
    auto& pump = *static_cast<EventPump*>(data);
    switch (event->type) {
    case SDL_QUIT:
        pump.quit_ = true;
        return 0;
    case SDL_KEYDOWN:
        // SDL's pump, once it reads a flood of keys itself (it was running when the process
        // was stopped), would read on to the flood's end at a cost that grows with its square:
        // every few keys, what waits is sorted as before a pump.
        if (pump.x_ && ++pump.pumped_keys_ % SortEvery == 0) {
            const int room = pump.quit_ ? 0 : std::max(0, KeyRoom - pump.pumped_keys_);
            if (pump.x_->sort_within_pump(room)) pump.quit_ = true;
        }
        return 1;
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
        return 0;
    default:
        return 1;
    }
}

void EventPump::end_if_asked() const {
    if (quit_ || EndSignalled()) throw screen::ProgramEnd{screen::ProgramEnd::Why::WindowClosed};
}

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
        throw screen::ProgramEnd{screen::ProgramEnd::Why::WindowClosed};
    case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        const KeyOutcome outcome = TranslateKeyPress({keysym.sym, keysym.scancode, keysym.mod});
        if (outcome.action == KeyOutcome::Action::ToggleFullscreen) {
            if (!event.key.repeat) ++news_.fullscreen_asks;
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
            news_.exposed = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            news_.resized = true;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
            news_.moved = true;
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
        news_.exposed = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        news_.device_reset = true;
        break;
    default:
        break;
    }
}

bool EventPump::worth_pumping() {
    if (!x_ || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x_->events_waiting()) return true;
    return SDL_GetTicks64() - last_pump_ms_ >= LongestUnpumpedMs;
}

WindowNews EventPump::handle_pending() {
    handle_all();
    return std::exchange(news_, {});
}

void EventPump::handle_all() {
    end_if_asked();
    if (!worth_pumping()) return;
    last_pump_ms_ = SDL_GetTicks64();
    if (x_) {
        const XConnection::Arrivals arrivals = x_->sort_arrivals(KeyRoom);
        if (arrivals.close) quit_ = true;
        end_if_asked();
        // SDL's pump reads on to the end of what the server holds, however long: it is left
        // what waits once the sorting has caught up.
        if (!arrivals.all_read) return;
    }
    // One pump, then what it queued: pumping again at each event would read the display anew
    // each time, and with keys coming in as fast as they are taken, never reach the end.
    pumped_keys_ = 0;
    SDL_PumpEvents();
    std::array<SDL_Event, 64> batch;
    for (;;) {
        end_if_asked();
        const int count = SDL_PeepEvents(batch.data(), static_cast<int>(batch.size()), SDL_GETEVENT,
                                         SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0) return;
        for (int i = 0; i < count; ++i)
            handle(batch[static_cast<std::size_t>(i)]);
    }
}

WindowNews EventPump::wait(int ms) {
    if (!x_) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms)) {
            handle(event);
            handle_all();
        }
        end_if_asked();
        return std::exchange(news_, {});
    }
    const auto unpumped = SDL_GetTicks64() - last_pump_ms_;
    const int until_pump =
        unpumped >= LongestUnpumpedMs ? 0 : static_cast<int>(LongestUnpumpedMs - unpumped);
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x_->wait(std::min(ms, until_pump)) ||
        until_pump <= ms)
        handle_all();
    return std::exchange(news_, {});
}

} // namespace window
