// Where the window is never on X (Windows): every X path says so, and SDL's own are taken.
#include "window/x11.h"

namespace window {

struct XConnection::Connection {};
struct XPicture::Target {};

bool AskFullscreenToggle(SDL_Window*) {
    return false;
}
void EndOnLostDisplay(SDL_Window*) {}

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

std::unique_ptr<XPicture> XPicture::open(SDL_Window*) {
    return nullptr;
}
XPicture::XPicture(std::unique_ptr<Target> target) : target_(std::move(target)) {}
XPicture::~XPicture() = default;
std::uint32_t* XPicture::strip(int, int& rows) {
    rows = 0;
    return nullptr;
}
void XPicture::put(int, int, int, int) {}
void XPicture::fill_black(const SDL_Rect&) {}
void XPicture::flush() {}

} // namespace window
