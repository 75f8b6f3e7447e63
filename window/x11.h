#pragma once
// What the window asks of the X server beyond SDL's calls. The X library is the one SDL itself
// loaded, looked up at run time, so that the game links to no X library of its own and runs
// where there is none.

#include <SDL.h>
#include <cstdint>
#include <memory>

namespace window {

// Asks the window manager to switch the window into or out of fullscreen, and returns at once:
// the window's new size arrives later as an ordinary resize. False when the window is not on
// X, and the caller switches through SDL instead.
bool AskFullscreenToggle(SDL_Window* window);

// A lost connection to the X server ends the game with one line of our own and status 1.
void EndOnLostDisplay(SDL_Window* window);

// The window's old-style X name in a form that every window manager reads (SDL writes it as
// UTF-8 bytes, which many show as Latin-1). Nothing off X.
void WriteReadableTitle(SDL_Window* window, const char* utf8);

// The window is on an X server through which OpenGL can only be drawn on a processor: one that
// offers no direct rendering, or OpenGL asked to go through the server. False off X, where
// only a renderer's own answer tells.
bool WithoutDirectRendering(SDL_Window* window);

// While one lives, errors that the X server reports are let pass instead of ending the
// program: for trying what may fail, whose result tells. Nothing off X.
class XErrorsAside {
  public:
    explicit XErrorsAside(SDL_Window* window);
    ~XErrorsAside();
    XErrorsAside(const XErrorsAside&) = delete;
    XErrorsAside& operator=(const XErrorsAside&) = delete;

  private:
    struct Guard;
    std::unique_ptr<Guard> guard_;
};

// The X server's connection looked at directly, for what SDL's event pump does with many system
// calls each time: whether anything has arrived, and a wait for it.
class XConnection {
  public:
    // Null when the window is not on X.
    static std::unique_ptr<XConnection> open(SDL_Window* window);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Sends what waits to be sent and reads what the server sent: true if an event came.
    bool events_waiting();
    // Waits at most `ms` milliseconds for the server: true when something arrived, or a signal
    // cut the wait short.
    bool wait(int ms);
    // Reads what the server sent, before SDL's pump sees it: keys pressed beyond the first
    // `key_room` are dropped, and a close of the window is taken out, wherever it stood
    // behind the keys.
    struct Arrivals {
        bool close = false;   // the window was closed
        bool all_read = true; // else more streams in than one look sorts
    };
    Arrivals sort_arrivals(int key_room);
    // The same from inside SDL's pump, which then takes what is left: when it meets many keys,
    // so that it reaches its end. True when the window was closed.
    bool sort_within_pump(int key_room);

  private:
    struct Connection;
    explicit XConnection(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

// The window's picture handed to the X server a band of rows at a time, straight from the
// caller's rows: no picture of the window's size is kept in the process, however large the
// window grows.
class XPicture {
  public:
    // Null when the window is not on X, or its pixels are not 0x00RRGGBB in 32 bits.
    static std::unique_ptr<XPicture> open(SDL_Window* window);
    ~XPicture();
    XPicture(const XPicture&) = delete;
    XPicture& operator=(const XPicture&) = delete;

    // SDL's own window surface would share memory with this server although a segment of ours
    // did not prove to be shared: the server would show another segment of the same number,
    // perhaps another process's. The picture must then go through the connection, here.
    bool surface_shares_unproven() const;

    // Room for a strip of rows `width` pixels wide, one row after another: `rows` of them, one
    // at least. It holds a few megabytes, whatever the window's size; in memory the server
    // shares where it proved to, so that a strip is not sent through the connection.
    std::uint32_t* strip(int width, int& rows);
    // Shows the first h rows of the strip, w pixels 0x00RRGGBB wide, with their corner at x, y.
    // The strip may be drawn on again as soon as this returns.
    void put(int x, int y, int w, int h);
    void fill_black(const SDL_Rect& area);
    // Sends what was put.
    void flush();

  private:
    struct Target;
    explicit XPicture(std::unique_ptr<Target> target);
    std::unique_ptr<Target> target_;
};

} // namespace window
