#include "window/events.h"

#include "screen/backend.h"
#include "screen/text/cp775.h"
#include "screen/text/encoding.h"
#include "window/video.h"

#include <cstdint>
#include <optional>

namespace window {

namespace {

using screen::Key;

// Enter, Backspace, Esc, Tab and the extended keys. Characters come from text input instead,
// which follows the keyboard layout; these send no text, so no key arrives twice.
std::optional<Key> NamedKey(const SDL_Keysym& keysym) {
    switch (keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return screen::keys::Enter;
    case SDLK_BACKSPACE:
        return screen::keys::Backspace;
    case SDLK_ESCAPE:
        return screen::keys::Esc;
    case SDLK_TAB:
        return screen::keys::Tab;
    case SDLK_UP:
        return screen::keys::Up;
    case SDLK_DOWN:
        return screen::keys::Down;
    case SDLK_LEFT:
        return screen::keys::Left;
    case SDLK_RIGHT:
        return screen::keys::Right;
    case SDLK_HOME:
        return screen::keys::Home;
    case SDLK_END:
        return screen::keys::End;
    case SDLK_PAGEUP:
        return screen::keys::PgUp;
    case SDLK_PAGEDOWN:
        return screen::keys::PgDn;
    case SDLK_INSERT:
        return screen::keys::Ins;
    case SDLK_DELETE:
        return screen::keys::Del;
    case SDLK_F12:
        return screen::keys::F12;
    default:
        break;
    }
    if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10)
        return Key::scan(static_cast<std::uint8_t>(screen::keys::F1.byte + (keysym.sym - SDLK_F1)));
    // With Num Lock off the keypad is a second set of arrows and the keys above them; with it
    // on, its digits come as text.
    if ((keysym.mod & KMOD_NUM) == 0) {
        switch (keysym.scancode) {
        case SDL_SCANCODE_KP_8:
            return screen::keys::Up;
        case SDL_SCANCODE_KP_2:
            return screen::keys::Down;
        case SDL_SCANCODE_KP_4:
            return screen::keys::Left;
        case SDL_SCANCODE_KP_6:
            return screen::keys::Right;
        case SDL_SCANCODE_KP_7:
            return screen::keys::Home;
        case SDL_SCANCODE_KP_1:
            return screen::keys::End;
        case SDL_SCANCODE_KP_9:
            return screen::keys::PgUp;
        case SDL_SCANCODE_KP_3:
            return screen::keys::PgDn;
        case SDL_SCANCODE_KP_0:
            return screen::keys::Ins;
        case SDL_SCANCODE_KP_PERIOD:
            return screen::keys::Del;
        default:
            break;
        }
    }
    return std::nullopt;
}

bool IsFullscreenToggle(const SDL_Keysym& keysym) {
    if (keysym.sym == SDLK_F11) return true;
    return (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT);
}

} // namespace

void EventPump::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    video_.redraw();
}

void EventPump::type_text(std::string_view utf8) {
    while (!utf8.empty()) {
        std::size_t length = 1;
        const auto point = screen::DecodeUtf8(utf8, length);
        utf8.remove_prefix(length);
        if (!point || *point < 32 || *point == 127) continue;
        // A character the code page lacks is dropped: it has no byte to arrive as.
        if (const auto byte = screen::Cp775Byte(*point)) typed_.push(Key::character(*byte));
    }
}

void EventPump::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        throw screen::ProgramEnd{screen::ProgramEnd::Why::WindowClosed};
    case SDL_KEYDOWN:
        if (IsFullscreenToggle(event.key.keysym)) {
            if (!event.key.repeat) toggle_fullscreen();
        } else if (const auto key = NamedKey(event.key.keysym)) {
            typed_.push(*key);
        }
        break;
    case SDL_TEXTINPUT:
        type_text(event.text.text);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            video_.redraw();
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

void EventPump::handle_pending() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

void EventPump::wait(int ms) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) {
        handle(event);
        handle_pending();
    }
}

} // namespace window
