#include "web/web_backend.h"

#include "screen/sound/music.h"
#include "web/dom_keys.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>

// The page's side of the backend, in web/page_library.js.
extern "C" {
void dice_page_paint(const std::uint32_t* rgba, int width, int height);
double dice_page_wait_frame(); // suspends until the display's next frame; returns when it began
double dice_page_wait_key();   // suspends until keys are there for the game, at a frame
bool dice_page_keys_held();
void dice_page_hold_key(int code);
int dice_page_released_key(); // -1 when none
void dice_page_key_typed();
void dice_page_keys_taken(int count);
void dice_page_unlock_audio();
double dice_page_sound(const std::int16_t* samples, int count, int rate);
double dice_page_sound_ahead();
void dice_page_toggle_fullscreen();
double dice_page_time_of_day();
double dice_page_seed();
void dice_page_ended();
}

namespace web {

namespace {

// A game that only polls the keyboard must still let the browser run now and then, or the
// page would stop answering.
constexpr double LongestWithoutFrame = 0.1;

double Now() {
    return emscripten_get_now() / 1000;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* backend) {
    return static_cast<WebBackend*>(backend)->key_down(event->key, event->ctrlKey, event->altKey,
                                                       event->metaKey, event->repeat);
}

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

WebBackend::WebBackend() : clock_(Now()) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKeyDown);
}

WebBackend::~WebBackend() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

bool WebBackend::key_down(const char* key, bool ctrl, bool alt, bool meta, bool repeat) {
    // A browser lets a page sound only after a key or a click; the first key opens the speaker
    // and still counts.
    dice_page_unlock_audio();
    const KeyOutcome outcome = TranslateKey(key, {.ctrl = ctrl, .alt = alt, .meta = meta});
    switch (outcome.action) {
    case KeyOutcome::Action::Pass:
        return false;
    case KeyOutcome::Action::ToggleFullscreen:
        if (!repeat) dice_page_toggle_fullscreen();
        return true;
    case KeyOutcome::Action::Type:
        // Keys the page holds back go after those it already holds.
        if (dice_page_keys_held()) {
            dice_page_hold_key(outcome.key.byte | (outcome.key.extended ? 0x100 : 0));
        } else if (type(outcome.key)) {
            dice_page_key_typed();
            dice_page_keys_taken(1);
        }
        return true;
    }
    return false;
}

void WebBackend::present(const screen::Screen& screen) {
    shown_ = screen;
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
        for (take_released_keys(); !key_waiting(); take_released_keys()) {
            paint_if_offered();
            clock_.woke(dice_page_wait_key());
        }
    } else {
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

void WebBackend::finish() {
    paint_if_offered();
    dice_page_ended();
}

std::optional<double> WebBackend::PageSeed() {
    const double seed = dice_page_seed();
    if (std::isnan(seed)) return std::nullopt;
    return seed;
}

} // namespace web
