#include "web/web_backend.h"

#include "web/dom_keys.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <string>

// The page's side of the backend, in web/page_library.js.
extern "C" {
void dice_page_paint(const std::uint32_t* rgba, int width, int height);
double dice_page_wait_frame(); // suspends until the display's next frame; returns when it began
double dice_page_wait_key();   // suspends until keys are there for the game, at a frame
bool dice_page_keys_held();
void dice_page_hold_key(int code);
int dice_page_released_key(); // -1 when none
void dice_page_key_typed(int count);
void dice_page_keys_taken(int count);
void dice_page_unlock_audio();
double dice_page_sound(const std::int16_t* samples, int count, int rate);
double dice_page_sound_ahead();
void dice_page_toggle_fullscreen();
double dice_page_time_of_day();
double dice_page_seed(); // NaN without one; an infinity for one the page refused
void dice_page_ended();
void dice_page_wait_new_run(); // suspends until the page's button for a new run is pressed
void dice_page_say(const char* utf8, int answer);
void dice_page_echo(const char* utf8);
}

namespace web {

namespace {

// A game that only polls the keyboard must still let the browser run now and then, or the
// page would stop answering.
constexpr double LongestWithoutFrame = 0.1;

// A game that polls for keys does so at least this often: the dice poll at every frame, the
// fireworks eight times a second. A tap counts only this close to a poll.
constexpr double LongestBetweenPolls = 0.3;

double Now() {
    return emscripten_get_now() / 1000;
}

// The backend that the page's events reach (there is one).
WebBackend* Listening = nullptr;

// The text of the event that the page hands over: a key's name, or a piece of inserted text
// (the page splits longer text).
char EventText[512];

// The canvas takes bytes in the order red, green, blue, alpha.
constexpr std::array<std::uint32_t, 16> Rgba = [] {
    std::array<std::uint32_t, 16> rgba{};
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint32_t rgb = screen::Palette[i];
        rgba[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    return rgba;
}();

} // namespace

} // namespace web

// The page's events (web/page_library.js), each with its text in EventText.
extern "C" {
EMSCRIPTEN_KEEPALIVE char* dice_page_event_text() {
    return web::EventText;
}

// Modifiers: 1 Ctrl, 2 Alt, 4 a system key, 8 a held key's repeat, 16 part of a composition,
// 32 Shift, 64 a tap (on the picture or an on-screen key) rather than a key.
// True when the browser should not handle the key too.
EMSCRIPTEN_KEEPALIVE bool dice_page_key_down(int modifiers) {
    return web::Listening && web::Listening->key_down(web::EventText, modifiers);
}

EMSCRIPTEN_KEEPALIVE void dice_page_key_up() {
    if (web::Listening) web::Listening->key_up();
}

// Edit: 0 inserts the text, 1 a line break, 2 deletes backward.
EMSCRIPTEN_KEEPALIVE void dice_page_input(int edit) {
    if (web::Listening && edit >= 0 && edit <= 2)
        web::Listening->input(static_cast<web::Edit>(edit), web::EventText);
}
}

namespace web {

WebBackend::WebBackend() : clock_(Now()) {
    Listening = this;
}

WebBackend::~WebBackend() {
    Listening = nullptr;
}

// A tap counts only while the game waits for a key, in a blocking read or polling: one landing
// while a car drives or moves would wait in the type-ahead buffer and end the next wait at
// once, the celebration with it. One read takes one tap; only a line takes several. Keys the
// page holds back (a test's keys typed ahead together) count as they would at the polls.
bool WebBackend::tap_counts() {
    if (dice_page_keys_held()) return true;
    if (key_waiting() && !narration_.reading_line()) return false;
    return blocking_ || (polled_ >= 0 && Now() - polled_ < LongestBetweenPolls);
}

bool WebBackend::key_down(std::string_view key, int modifiers) {
    // A browser lets a page sound only after a key or a touch; the first key opens the speaker
    // and still counts.
    dice_page_unlock_audio();
    if ((modifiers & 64) != 0 && !tap_counts()) return true;
    const KeyOutcome outcome = sources_.key_down(key,
                                                 {.ctrl = (modifiers & 1) != 0,
                                                  .alt = (modifiers & 2) != 0,
                                                  .meta = (modifiers & 4) != 0,
                                                  .shift = (modifiers & 32) != 0},
                                                 (modifiers & 16) != 0);
    switch (outcome.action) {
    case KeyOutcome::Action::Pass:
        return false;
    case KeyOutcome::Action::ToggleFullscreen:
        if ((modifiers & 8) == 0) dice_page_toggle_fullscreen();
        return true;
    case KeyOutcome::Action::Type:
        deliver(outcome.key);
        return true;
    }
    return false;
}

// Each key goes straight to the machine's buffer, unless the page holds keys back: then it goes
// after those.
bool WebBackend::deliver(screen::Key key) {
    narration_.typed(key);
    if (dice_page_keys_held()) {
        dice_page_hold_key(key.byte | (key.extended ? 0x100 : 0));
        return true;
    }
    if (!type(key)) return false;
    dice_page_key_typed(1);
    dice_page_keys_taken(1);
    return true;
}

void WebBackend::key_up() {
    sources_.key_up();
}

void WebBackend::input(Edit edit, std::string_view text) {
    dice_page_unlock_audio();
    sources_.input(edit, text, [this](screen::Key key) { return deliver(key); });
}

void WebBackend::present(const screen::Framebuffer& framebuffer) {
    shown_ = framebuffer;
    offered_ = true;
}

// Only the picture that a frame will show is painted: an animation faster than the display
// offers several between two frames.
void WebBackend::paint_if_offered() {
    if (!offered_) return;
    const auto count = static_cast<std::size_t>(shown_.width * shown_.height);
    for (std::size_t i = 0; i < count; ++i)
        rgba_[i] = Rgba[shown_.pixels[i] & 15];
    dice_page_paint(rgba_.data(), shown_.width, shown_.height);
    offered_ = false;
}

void WebBackend::next_frame() {
    paint_if_offered();
    clock_.frame_began(dice_page_wait_frame());
}

// The keys the page held back and has let go, one at a time, in the order typed.
void WebBackend::take_released_keys() {
    int moved = 0;
    for (int code; (code = dice_page_released_key()) >= 0;) {
        const auto byte = static_cast<std::uint8_t>(code & 0xFF);
        if (type(code & 0x100 ? screen::Key::scan(byte) : screen::Key::character(byte))) ++moved;
    }
    if (moved > 0) dice_page_keys_taken(moved);
}

void WebBackend::take_keys(screen::Wait wait) {
    if (wait == screen::Wait::UntilKey) {
        blocking_ = true;
        for (take_released_keys(); !key_waiting(); take_released_keys()) {
            paint_if_offered();
            clock_.woke(dice_page_wait_key());
        }
        blocking_ = false;
        polled_ = -1; // a poll before the read is no reason to take a tap after it
    } else {
        polled_ = Now();
        if (Now() - clock_.frame_time() > LongestWithoutFrame) next_frame();
        take_released_keys();
    }
}

bool WebBackend::sound(std::span<const std::int16_t> samples) {
    double ahead =
        dice_page_sound(samples.data(), static_cast<int>(samples.size()), screen::SampleRate);
    if (ahead < 0) return false;
    while (ahead > screen::SoundAhead) {
        next_frame();
        ahead = dice_page_sound_ahead();
    }
    return true;
}

double WebBackend::clock() {
    return clock_.now(Now());
}

void WebBackend::sleep_until(double when) {
    clock_.advance(when);
    while (clock_.ahead_of_display())
        next_frame();
}

double WebBackend::time_of_day() {
    return dice_page_time_of_day();
}

void WebBackend::say(std::string_view utf8, Answer answer) {
    const std::string text(utf8);
    dice_page_say(text.c_str(), static_cast<int>(answer));
}

void WebBackend::echo(std::string_view utf8) {
    const std::string text(utf8);
    dice_page_echo(text.c_str());
}

void WebBackend::finish() {
    paint_if_offered();
    dice_page_ended();
}

void WebBackend::wait_for_new_run() {
    dice_page_wait_new_run();
    // The keys typed meanwhile went to the old machine's buffer, which goes with it.
    sources_ = {};
    clock_ = FrameClock(Now());
    blocking_ = false;
    polled_ = -1;
}

std::optional<double> WebBackend::PageSeed() {
    const double seed = dice_page_seed();
    if (std::isnan(seed)) return std::nullopt;
    return seed;
}

bool WebBackend::PageSeedRefused() {
    return std::isinf(dice_page_seed());
}

} // namespace web
