#include "window/x11.h"

#include <SDL_syswm.h>
#include <cstdio>
#include <cstdlib>

namespace window {

namespace {

struct Xlib {
    decltype(&XInternAtom) intern_atom = nullptr;
    decltype(&XSendEvent) send_event = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XDefaultRootWindow) default_root_window = nullptr;
    decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
    bool loaded = false;
};

template <typename F> void Find(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(SDL_LoadFunction(library, name));
}

// The calls, or null where the library is missing; looked up once. SDL keeps its own handle
// on the library, so this one stays open for the process.
const Xlib* Calls() {
    static const Xlib calls = [] {
        Xlib x;
        void* library = SDL_LoadObject("libX11.so.6");
        if (!library) return x;
        Find(library, "XInternAtom", x.intern_atom);
        Find(library, "XSendEvent", x.send_event);
        Find(library, "XFlush", x.flush);
        Find(library, "XDefaultRootWindow", x.default_root_window);
        Find(library, "XSetIOErrorHandler", x.set_io_error_handler);
        x.loaded = x.intern_atom && x.send_event && x.flush && x.default_root_window &&
                   x.set_io_error_handler;
        return x;
    }();
    return calls.loaded ? &calls : nullptr;
}

bool OnX(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
           info.info.x11.display != nullptr;
}

int LostDisplay(Display*) {
    std::fputs("dice-race: the connection to the display was lost\n", stderr);
    std::_Exit(1);
}

} // namespace

bool AskFullscreenToggle(SDL_Window* window) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return false;
    Display* display = info.info.x11.display;
    static const Atom state = x->intern_atom(display, "_NET_WM_STATE", False);
    static const Atom fullscreen = x->intern_atom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = display;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // toggle, whatever the window manager holds the state to be
    event.xclient.data.l[1] = static_cast<long>(fullscreen);
    event.xclient.data.l[3] = 1; // asked by the application itself
    x->send_event(display, x->default_root_window(display), False,
                  SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x->flush(display);
    return true;
}

void EndOnLostDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (const Xlib* x = Calls(); x && OnX(window, info)) x->set_io_error_handler(LostDisplay);
}

} // namespace window
