#include "window/x11.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/shm.h>
#include <vector>

namespace window {

namespace {

// The X library's calls that the window makes beyond SDL's, each named once here: the table's
// fields, their lookup and the check that all were found come from this one list.
#define DICE_RACE_XLIB_CALLS(CALL)                                                                 \
    CALL(XInternAtom)                                                                              \
    CALL(XSendEvent)                                                                               \
    CALL(XFlush)                                                                                   \
    CALL(XSync)                                                                                    \
    CALL(XDefaultRootWindow)                                                                       \
    CALL(XSetIOErrorHandler)                                                                       \
    CALL(XSetErrorHandler)                                                                         \
    CALL(XDisplayString)                                                                           \
    CALL(XGetWindowAttributes)                                                                     \
    CALL(XCreateGC)                                                                                \
    CALL(XFreeGC)                                                                                  \
    CALL(XSetForeground)                                                                           \
    CALL(XFillRectangle)                                                                           \
    CALL(XInitImage)                                                                               \
    CALL(XPutImage)                                                                                \
    CALL(XGetImage)                                                                                \
    CALL(XCreatePixmap)                                                                            \
    CALL(XFreePixmap)                                                                              \
    CALL(XEventsQueued)                                                                            \
    CALL(XNextEvent)                                                                               \
    CALL(XPutBackEvent)                                                                            \
    CALL(XConnectionNumber)                                                                        \
    CALL(XQueryExtension)                                                                          \
    CALL(Xutf8TextListToTextProperty)                                                              \
    CALL(XSetWMName)                                                                               \
    CALL(XFree)

// The shared memory extension's calls, in a library of its own.
#define DICE_RACE_XEXT_CALLS(CALL)                                                                 \
    CALL(XShmQueryExtension)                                                                       \
    CALL(XShmAttach)                                                                               \
    CALL(XShmDetach)                                                                               \
    CALL(XShmPutImage)

// NOLINTNEXTLINE(bugprone-macro-parentheses): the name declared, which takes none
#define DICE_RACE_FIELD(name) decltype(&::name) name = nullptr;
#define DICE_RACE_FIND(name)                                                                       \
    calls.name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(library, #name));            \
    found = found && calls.name != nullptr;

struct Xlib {
    DICE_RACE_XLIB_CALLS(DICE_RACE_FIELD)
};

struct Xext {
    DICE_RACE_XEXT_CALLS(DICE_RACE_FIELD)
};

// The calls, or null where the library or one of them is missing; looked up once. SDL keeps its
// own handle on each library, so these stay open for the process.
const Xlib* Calls() {
    static const std::optional<Xlib> table = []() -> std::optional<Xlib> {
        void* library = SDL_LoadObject("libX11.so.6");
        if (!library) return std::nullopt;
        Xlib calls;
        bool found = true;
        DICE_RACE_XLIB_CALLS(DICE_RACE_FIND)
        return found ? std::optional(calls) : std::nullopt;
    }();
    return table ? &*table : nullptr;
}

const Xext* ExtensionCalls() {
    static const std::optional<Xext> table = []() -> std::optional<Xext> {
        void* library = SDL_LoadObject("libXext.so.6");
        if (!library) return std::nullopt;
        Xext calls;
        bool found = true;
        DICE_RACE_XEXT_CALLS(DICE_RACE_FIND)
        return found ? std::optional(calls) : std::nullopt;
    }();
    return table ? &*table : nullptr;
}

#undef DICE_RACE_FIND
#undef DICE_RACE_FIELD
#undef DICE_RACE_XEXT_CALLS
#undef DICE_RACE_XLIB_CALLS

// info.info.x11 may be read only after this returns true: under another driver that union holds
// something else.
bool OnX(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL reads the version the caller was built with from this field, and refuses the query if it
    // is not filled in first.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
           info.info.x11.display != nullptr;
}

// Xlib ends the process anyway if this handler returns. _Exit skips exit handlers and static
// destructors, which might call X again on the dead connection.
int LostDisplay(Display*) {
    std::fputs("dice-race: the connection to the display was lost\n", stderr);
    std::_Exit(1);
}

int LetPass(Display*, XErrorEvent*) {
    return 0;
}

// While one lives, the server's errors are let pass: what a request did is told by its result.
// The errors of what was sent before are the handler's before.
class ErrorsUnheeded {
  public:
    ErrorsUnheeded(const Xlib& x, Display* display) : x_(x), display_(display) {
        x_.XSync(display_, False);
        before_ = x_.XSetErrorHandler(LetPass);
    }
    ~ErrorsUnheeded() {
        x_.XSync(display_, False);
        x_.XSetErrorHandler(before_);
    }
    ErrorsUnheeded(const ErrorsUnheeded&) = delete;
    ErrorsUnheeded& operator=(const ErrorsUnheeded&) = delete;

  private:
    const Xlib& x_;
    Display* display_;
    int (*before_)(Display*, XErrorEvent*) = nullptr;
};

} // namespace

bool AskFullscreenToggle(SDL_Window* window) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return false;
    Display* display = info.info.x11.display;
    static const Atom state = x->XInternAtom(display, "_NET_WM_STATE", False);
    static const Atom fullscreen = x->XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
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
    x->XSendEvent(display, x->XDefaultRootWindow(display), False,
                  SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x->XFlush(display);
    return true;
}

void EndOnLostDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (const Xlib* x = Calls(); x && OnX(window, info)) x->XSetIOErrorHandler(LostDisplay);
}

void WriteReadableTitle(SDL_Window* window, const char* utf8) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return;
    // Latin-1 where the title fits it, else compound text, which names its character sets:
    // a window manager that reads only the old-style name then shows the letters, not bytes.
    char* list[] = {const_cast<char*>(utf8)};
    XTextProperty name{};
    if (x->Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &name) !=
        Success)
        return;
    x->XSetWMName(info.info.x11.display, info.info.x11.window, &name);
    x->XFree(name.value);
    x->XFlush(info.info.x11.display);
}

bool WithoutDirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return false;
    // Asked for, OpenGL goes through the server, which draws it on its processor if at all.
    if (const char* indirect = std::getenv("LIBGL_ALWAYS_INDIRECT");
        indirect && *indirect && std::strcmp(indirect, "0") != 0)
        return true;
    int opcode = 0, event = 0, error = 0;
    for (const char* extension : {"DRI3", "DRI2"})
        if (x->XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error))
            return false;
    return true;
}

struct XErrorsAside::Guard {
    Guard(const Xlib& x, Display* display) : unheeded(x, display) {}
    ErrorsUnheeded unheeded;
};

XErrorsAside::XErrorsAside(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (const Xlib* x = Calls(); x && OnX(window, info))
        guard_ = std::make_unique<Guard>(*x, info.info.x11.display);
}

XErrorsAside::~XErrorsAside() = default;

struct XConnection::Connection {
    const Xlib& x;
    Display* display;
    int fd;
    Atom protocols, delete_window;
    std::size_t put_back = 0; // events the last sort put back, at the queue's head
};

std::unique_ptr<XConnection> XConnection::open(SDL_Window* window) {
    SDL_SysWMinfo info;
    const Xlib* x = Calls();
    if (!x || !OnX(window, info)) return nullptr;
    Display* display = info.info.x11.display;
    const int fd = x->XConnectionNumber(display);
    if (fd < 0) return nullptr;
    return std::unique_ptr<XConnection>(new XConnection(std::make_unique<Connection>(
        Connection{*x, display, fd, x->XInternAtom(display, "WM_PROTOCOLS", False),
                   x->XInternAtom(display, "WM_DELETE_WINDOW", False)})));
}

XConnection::XConnection(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

// Defined here, where Connection is a complete type that unique_ptr can delete.
XConnection::~XConnection() = default;

bool XConnection::events_waiting() {
    return connection_->x.XEventsQueued(connection_->display, QueuedAfterFlush) > 0;
}

// The queue is checked first because events Xlib has already read no longer make the socket
// readable, and poll would sleep over them. A negative ms waits without limit. Only a timeout
// gives false; an interrupted poll returns -1 and so gives true.
bool XConnection::wait(int ms) {
    if (events_waiting()) return true;
    pollfd server{connection_->fd, POLLIN, 0};
    return poll(&server, 1, ms) != 0;
}

XConnection::Arrivals XConnection::sort_arrivals(int key_room) {
    const Xlib& x = connection_->x;
    Display* display = connection_->display;
    // Taken off the library's queue and put back in their order, less what is not wanted: the
    // keys beyond what the type-ahead can take, which SDL would otherwise turn one by one into
    // events of its own, into a queue that drops whatever overflows it. Of many keys, only the
    // last release of each is kept: at each release SDL looks through all that waits, and
    // reads on while it does, for a press that would make it a held key's repeat. So SDL's
    // pump is left what waits only once a look finds few new keys: what the server held back
    // for a process that was stopped streams in as fast as it is read, for as long as it
    // lasts, and is sorted here first, for a bounded time at each look.
    constexpr auto LongestSort = std::chrono::milliseconds(100);
    constexpr int FewKeys = 64;
    const auto start = std::chrono::steady_clock::now();
    std::vector<XEvent> kept;
    std::array<std::optional<XEvent>, 256> last_release; // by key code, once keys are many
    int keys = 0, new_keys = 0;
    std::size_t old = connection_->put_back; // what the last look put back comes first
    Arrivals arrivals;
    for (;;) {
        const int queued = x.XEventsQueued(display, QueuedAfterReading);
        if (queued <= 0) break;
        if (std::chrono::steady_clock::now() - start > LongestSort) {
            arrivals.all_read = false;
            break;
        }
        for (int i = 0; i < queued; ++i) {
            XEvent event;
            x.XNextEvent(display, &event);
            const bool is_new = old == 0;
            if (!is_new) --old;
            if (event.type == ClientMessage &&
                event.xclient.message_type == connection_->protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == connection_->delete_window) {
                arrivals.close = true;
                continue;
            }
            if (event.type == KeyPress || event.type == KeyRelease) {
                if (is_new) ++new_keys;
                if (++keys > FewKeys && event.type == KeyRelease) {
                    last_release[event.xkey.keycode & 255] = event;
                    continue;
                }
                if (event.type == KeyPress && key_room-- <= 0) continue;
            }
            kept.push_back(event);
        }
    }
    if (new_keys > FewKeys) arrivals.all_read = false;
    for (const auto& release : last_release)
        if (release) kept.push_back(*release);
    std::for_each(kept.rbegin(), kept.rend(),
                  [&](XEvent& event) { x.XPutBackEvent(display, &event); });
    // Left to SDL, all that waits is taken.
    connection_->put_back = arrivals.all_read ? 0 : kept.size();
    return arrivals;
}

bool XConnection::sort_within_pump(int key_room) {
    const bool close = sort_arrivals(key_room).close;
    connection_->put_back = 0; // SDL's pump, which this runs inside, takes them
    return close;
}

namespace {

// A strip holds this much, whatever the window's width.
constexpr std::size_t StripBytes = std::size_t{4} << 20;

// The pixels of the round trip that proves a segment shared: a pattern no other segment is
// likely to hold at its start.
constexpr int TokenPixels = 16;

void WriteToken(std::uint32_t* pixels) {
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(pixels);
    for (int i = 0; i < TokenPixels; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        pixels[i] = static_cast<std::uint32_t>(seed >> 40) & 0xFFFFFF;
    }
}

} // namespace

struct XPicture::Target {
    const Xlib& x;
    Display* display;
    ::Window window;
    GC gc;
    XImage image; // the pixels' layout; its size and data are set at each put
    // The strip: in a segment shared with the server where it proved to be, else here.
    const Xext* shared = nullptr;
    XShmSegmentInfo segment{};
    std::vector<std::uint32_t> own;
    bool server_offers_sharing = false;

    // Set by strip() and followed by put(), so both use the same buffer.
    bool in_segment = false; // the strip of the present width fits the segment

    std::uint32_t* pixels() {
        return in_segment ? reinterpret_cast<std::uint32_t*>(segment.shmaddr) : own.data();
    }

    // Whether the server sees the segment we see: a segment's number names another segment, or
    // none, in a server that keeps its memory apart (another IPC namespace, another machine).
    // A token written here must come back through the connection, from a picture the server
    // drew out of the segment.
    bool proven(const Xext& e) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(segment.shmaddr);
        WriteToken(pixels);
        const Pixmap pixmap = x.XCreatePixmap(display, window, TokenPixels, 1, 24);
        XImage token = image;
        token.width = TokenPixels, token.height = 1;
        token.bytes_per_line = TokenPixels * 4;
        token.data = segment.shmaddr;
        token.obdata = reinterpret_cast<char*>(&segment);
        e.XShmPutImage(display, pixmap, gc, &token, 0, 0, 0, 0, TokenPixels, 1, False);
        XImage* back = x.XGetImage(display, pixmap, 0, 0, TokenPixels, 1, 0xFFFFFF, ZPixmap);
        x.XFreePixmap(display, pixmap);
        if (!back) return false;
        bool same = back->width == TokenPixels && back->bits_per_pixel == 32;
        for (int i = 0; same && i < TokenPixels; ++i) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, back->data + static_cast<std::ptrdiff_t>(i) * 4, 4);
            same = (pixel & 0xFFFFFF) == pixels[i];
        }
        XDestroyImage(back);
        return same;
    }

    // A segment of shared memory, where the server is on this machine, takes it, and proves to
    // see what we write in it.
    void share() {
        const Xext* e = ExtensionCalls();
        if (!e || !e->XShmQueryExtension(display)) return;
        server_offers_sharing = true;
        const char* name = x.XDisplayString(display);
        if (!name || (name[0] != ':' && std::strncmp(name, "unix:", 5) != 0)) return;
        const int id = shmget(IPC_PRIVATE, StripBytes, IPC_CREAT | 0600);
        if (id < 0) return;
        void* address = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr); // gone once both sides let go of it
        if (address == reinterpret_cast<void*>(-1)) return;
        segment.shmid = id;
        segment.shmaddr = static_cast<char*>(address);
        segment.readOnly = True;
        bool same = false;
        {
            const ErrorsUnheeded unheeded(x, display);
            const bool attached = e->XShmAttach(display, &segment) != 0;
            same = attached && proven(*e);
            if (attached && !same) e->XShmDetach(display, &segment);
        }
        if (!same) {
            shmdt(address);
            segment = {};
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
    if (!x->XGetWindowAttributes(display, handle, &attributes) || !attributes.visual ||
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
    if (!x->XInitImage(&image)) return nullptr;
    GC gc = x->XCreateGC(display, handle, 0, nullptr);
    if (!gc) return nullptr;
    auto target = std::make_unique<Target>(
        Target{*x, display, handle, gc, image, nullptr, {}, {}, false, false});
    target->share();
    return std::unique_ptr<XPicture>(new XPicture(std::move(target)));
}

XPicture::XPicture(std::unique_ptr<Target> target) : target_(std::move(target)) {}

XPicture::~XPicture() {
    Target& t = *target_;
    if (t.shared) {
        t.shared->XShmDetach(t.display, &t.segment);
        t.x.XSync(t.display, False);
        shmdt(t.segment.shmaddr);
    }
    t.x.XFreeGC(t.display, t.gc);
}

bool XPicture::surface_shares_unproven() const {
    return target_->server_offers_sharing && !target_->shared;
}

std::uint32_t* XPicture::strip(int width, int& rows) {
    Target& t = *target_;
    const std::size_t row_bytes = static_cast<std::size_t>(std::max(width, 1)) * 4;
    // At width 1920 a row takes 7680 bytes, so 4194304 / 7680 gives 546 rows. A row larger than
    // the strip still gets one, in own memory.
    rows = static_cast<int>(std::max<std::size_t>(1, StripBytes / row_bytes));
    t.in_segment = t.shared && row_bytes <= StripBytes;
    if (!t.in_segment) {
        const std::size_t size = static_cast<std::size_t>(rows) * row_bytes / 4;
        t.own.resize(size);
        // Resizing down keeps the old allocation, so it is given back once it exceeds twice the
        // need.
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
        t.shared->XShmPutImage(t.display, t.window, t.gc, &image, 0, 0, x, y, uw, uh, False);
        t.x.XSync(t.display, False);
    } else {
        // Xlib sends the rows before it returns.
        t.x.XPutImage(t.display, t.window, t.gc, &image, 0, 0, x, y, uw, uh);
    }
}

void XPicture::fill_black(const SDL_Rect& area) {
    Target& t = *target_;
    if (area.w <= 0 || area.h <= 0) return;
    t.x.XSetForeground(t.display, t.gc, 0);
    t.x.XFillRectangle(t.display, t.window, t.gc, area.x, area.y, static_cast<unsigned>(area.w),
                       static_cast<unsigned>(area.h));
}

void XPicture::flush() {
    target_->x.XFlush(target_->display);
}

} // namespace window
