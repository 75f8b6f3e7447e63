// Where the window is never on X (Windows): every X path says so, and SDL's own are taken.
#include "window/x11.h"

namespace window {

// Empty, yet defined: the unique_ptr that the constructor and destructor below handle needs a
// complete type to delete.
struct XConnection::Connection {};
struct XPicture::Target {};

bool AskFullscreenToggle(SDL_Window*) {
    return false;
}
void EndOnLostDisplay(SDL_Window*) {}
void WriteReadableTitle(SDL_Window*, const char*) {}
// False lets PresenterChoice::open() go on to create a renderer and judge it by the driver it got.
bool WithoutDirectRendering(SDL_Window*) {
    return false;
}

struct XErrorsAside::Guard {};
XErrorsAside::XErrorsAside(SDL_Window*) {}
XErrorsAside::~XErrorsAside() = default;

// open() hands out no connection, so the members below answer as if nothing ever arrived.
std::unique_ptr<XConnection> XConnection::open(SDL_Window*) {
    return nullptr;
}
XConnection::XConnection(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
XConnection::~XConnection() = default;
bool XConnection::events_waiting() {
    return false;
}
bool XConnection::wait(int) {
    return false;
}
XConnection::Arrivals XConnection::sort_arrivals(int) {
    return {};
}
bool XConnection::sort_within_pump(int) {
    return false;
}

// Null tells PresenterChoice that no strips can be sent: a picture scaled here then goes into the
// window's own surface, whatever its size.
std::unique_ptr<XPicture> XPicture::open(SDL_Window*) {
    return nullptr;
}
XPicture::XPicture(std::unique_ptr<Target> target) : target_(std::move(target)) {}
XPicture::~XPicture() = default;
bool XPicture::surface_shares_unproven() const {
    return false;
}
std::uint32_t* XPicture::strip(int, int& rows) {
    rows = 0;
    return nullptr;
}
void XPicture::put(int, int, int, int) {}
void XPicture::fill_black(const SDL_Rect&) {}
void XPicture::flush() {}

} // namespace window
