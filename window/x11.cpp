#include "window/x11.h"

#include <SDL_syswm.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/shm.h>
#include <vector>

namespace window {

namespace {

struct Xlib {
    decltype(&XInternAtom) intern_atom = nullptr;
    decltype(&XSendEvent) send_event = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XDefaultRootWindow) default_root_window = nullptr;
    decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
    decltype(&XGetWindowAttributes) get_window_attributes = nullptr;
    decltype(&XCreateGC) create_gc = nullptr;
    decltype(&XFreeGC) free_gc = nullptr;
    decltype(&XSetForeground) set_foreground = nullptr;
    decltype(&XFillRectangle) fill_rectangle = nullptr;
    decltype(&XInitImage) init_image = nullptr;
    decltype(&XPutImage) put_image = nullptr;
    decltype(&XEventsQueued) events_queued = nullptr;
    decltype(&XConnectionNumber) connection_number = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetErrorHandler) set_error_handler = nullptr;
    decltype(&XDisplayString) display_string = nullptr;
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
        Find(library, "XGetWindowAttributes", x.get_window_attributes);
        Find(library, "XCreateGC", x.create_gc);
        Find(library, "XFreeGC", x.free_gc);
        Find(library, "XSetForeground", x.set_foreground);
        Find(library, "XFillRectangle", x.fill_rectangle);
        Find(library, "XInitImage", x.init_image);
        Find(library, "XPutImage", x.put_image);
        Find(library, "XEventsQueued", x.events_queued);
        Find(library, "XConnectionNumber", x.connection_number);
        Find(library, "XSync", x.sync);
        Find(library, "XSetErrorHandler", x.set_error_handler);
        Find(library, "XDisplayString", x.display_string);
        x.loaded = x.intern_atom && x.send_event && x.flush && x.default_root_window &&
                   x.set_io_error_handler && x.get_window_attributes && x.create_gc && x.free_gc &&
                   x.set_foreground && x.fill_rectangle && x.init_image && x.put_image &&
                   x.events_queued && x.connection_number && x.sync && x.set_error_handler &&
                   x.display_string;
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

struct XConnection::Connection {
    const Xlib& x;
    Display* display;
    int fd;
};

std::unique_ptr<XConnection> XConnection::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return nullptr;
    Display* display = info.info.x11.display;
    const int fd = x->connection_number(display);
    if (fd < 0) return nullptr;
    return std::unique_ptr<XConnection>(
        new XConnection(std::make_unique<Connection>(Connection{*x, display, fd})));
}

XConnection::XConnection(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

XConnection::~XConnection() = default;

bool XConnection::events_waiting() {
    return connection_->x.events_queued(connection_->display, QueuedAfterFlush) > 0;
}

bool XConnection::wait(int ms) {
    if (events_waiting()) return true;
    pollfd server{connection_->fd, POLLIN, 0};
    return poll(&server, 1, ms) != 0;
}

namespace {

// The calls of the shared memory extension, or null where its library is missing.
struct Xext {
    decltype(&XShmQueryExtension) query_extension = nullptr;
    decltype(&XShmAttach) attach = nullptr;
    decltype(&XShmDetach) detach = nullptr;
    decltype(&XShmPutImage) put_image = nullptr;
    bool loaded = false;
};

const Xext* ExtensionCalls() {
    static const Xext calls = [] {
        Xext x;
        void* library = SDL_LoadObject("libXext.so.6");
        if (!library) return x;
        Find(library, "XShmQueryExtension", x.query_extension);
        Find(library, "XShmAttach", x.attach);
        Find(library, "XShmDetach", x.detach);
        Find(library, "XShmPutImage", x.put_image);
        x.loaded = x.query_extension && x.attach && x.detach && x.put_image;
        return x;
    }();
    return calls.loaded ? &calls : nullptr;
}

// A strip holds this much, whatever the window's width.
constexpr std::size_t StripBytes = std::size_t{4} << 20;

bool attach_failed = false;
int AttachFailed(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

} // namespace

struct XPicture::Target {
    const Xlib& x;
    Display* display;
    ::Window window;
    GC gc;
    XImage image; // the pixels' layout; its size and data are set at each put
    // The strip: in a segment shared with the server where it lets us, else here.
    const Xext* shared = nullptr;
    XShmSegmentInfo segment{};
    std::vector<std::uint32_t> own;

    bool in_segment = false; // the strip of the present width fits the segment

    std::uint32_t* pixels() {
        return in_segment ? reinterpret_cast<std::uint32_t*>(segment.shmaddr) : own.data();
    }

    // A segment of shared memory, where the server is on this machine and takes it.
    void share() {
        const Xext* e = ExtensionCalls();
        if (!e || !e->query_extension(display)) return;
        const char* name = x.display_string(display);
        if (!name || (name[0] != ':' && std::strncmp(name, "unix:", 5) != 0)) return;
        const int id = shmget(IPC_PRIVATE, StripBytes, IPC_CREAT | 0600);
        if (id < 0) return;
        void* address = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr); // gone once both sides let go of it
        if (address == reinterpret_cast<void*>(-1)) return;
        segment.shmid = id;
        segment.shmaddr = static_cast<char*>(address);
        segment.readOnly = False;
        attach_failed = false;
        const auto before = x.set_error_handler(AttachFailed);
        const bool attached = e->attach(display, &segment) != 0;
        x.sync(display, False);
        x.set_error_handler(before);
        if (!attached || attach_failed) {
            shmdt(address);
            return;
        }
        shared = e;
        image.obdata = reinterpret_cast<char*>(&segment);
    }
};

std::unique_ptr<XPicture> XPicture::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return nullptr;
    Display* display = info.info.x11.display;
    const ::Window handle = info.info.x11.window;
    XWindowAttributes attributes;
    if (!x->get_window_attributes(display, handle, &attributes) || !attributes.visual ||
        attributes.depth != 24 || attributes.visual->red_mask != 0xFF0000 ||
        attributes.visual->green_mask != 0xFF00 || attributes.visual->blue_mask != 0xFF)
        return nullptr;
    XImage image{};
    image.width = image.height = 1;
    image.format = ZPixmap;
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = image.bitmap_pad = image.bits_per_pixel = 32;
    image.bitmap_bit_order = image.byte_order;
    image.depth = 24;
    image.bytes_per_line = 4;
    image.red_mask = 0xFF0000, image.green_mask = 0xFF00, image.blue_mask = 0xFF;
    if (!x->init_image(&image)) return nullptr;
    GC gc = x->create_gc(display, handle, 0, nullptr);
    if (!gc) return nullptr;
    auto target =
        std::make_unique<Target>(Target{*x, display, handle, gc, image, nullptr, {}, {}, false});
    target->share();
    return std::unique_ptr<XPicture>(new XPicture(std::move(target)));
}

XPicture::XPicture(std::unique_ptr<Target> target) : target_(std::move(target)) {}

XPicture::~XPicture() {
    Target& t = *target_;
    if (t.shared) {
        t.shared->detach(t.display, &t.segment);
        t.x.sync(t.display, False);
        shmdt(t.segment.shmaddr);
    }
    t.x.free_gc(t.display, t.gc);
}

std::uint32_t* XPicture::strip(int width, int& rows) {
    Target& t = *target_;
    const std::size_t row_bytes = static_cast<std::size_t>(std::max(width, 1)) * 4;
    rows = static_cast<int>(std::max<std::size_t>(1, StripBytes / row_bytes));
    t.in_segment = t.shared && row_bytes <= StripBytes;
    if (!t.in_segment) {
        const std::size_t size = static_cast<std::size_t>(rows) * row_bytes / 4;
        t.own.resize(size);
        if (t.own.capacity() > size * 2) t.own.shrink_to_fit();
    }
    return t.pixels();
}

void XPicture::put(int x, int y, int w, int h) {
    Target& t = *target_;
    XImage image = t.image;
    image.width = w, image.height = h;
    image.bytes_per_line = w * 4;
    image.data = reinterpret_cast<char*>(t.pixels());
    const auto uw = static_cast<unsigned>(w), uh = static_cast<unsigned>(h);
    if (t.in_segment) {
        // The server reads the strip in its own time: it is drawn on again only once it has.
        t.shared->put_image(t.display, t.window, t.gc, &image, 0, 0, x, y, uw, uh, False);
        t.x.sync(t.display, False);
    } else {
        // Xlib sends the rows before it returns.
        t.x.put_image(t.display, t.window, t.gc, &image, 0, 0, x, y, uw, uh);
    }
}

void XPicture::fill_black(const SDL_Rect& area) {
    Target& t = *target_;
    if (area.w <= 0 || area.h <= 0) return;
    t.x.set_foreground(t.display, t.gc, 0);
    t.x.fill_rectangle(t.display, t.window, t.gc, area.x, area.y, static_cast<unsigned>(area.w),
                       static_cast<unsigned>(area.h));
}

void XPicture::flush() {
    target_->x.flush(target_->display);
}

} // namespace window
