#pragma once
// The page: a canvas shows the screen, the page's key events and its text field are the keyboard,
// WebAudio is the speaker, and the display's animation frames are the clock's ticks.
//
// The game is one straight flow that blocks, and a page must hand control back to the browser
// for anything to be shown or typed. The page is built with Asyncify, so that each place where
// the machine waits (a key read, a pace point, the speaker's queue) suspends the whole flow,
// lets the browser run, and resumes it where it stood.

#include "screen/backend.h"
#include "screen/framebuffer.h"
#include "screen/key_queue.h"
#include "web/dom_keys.h"
#include "web/frame_clock.h"
#include "web/narration.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace web {

class WebBackend final : public screen::Backend, private Narration::Page {
  public:
    WebBackend(); // starts listening to the page's keys
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    void present(const screen::Framebuffer& framebuffer) override;
    void take_keys(screen::Wait wait) override;
    bool sound(std::span<const std::int16_t> samples) override;
    double clock() override;
    void sleep_until(double when) override;
    double time_of_day() override;

    // The program has ended: the last picture stays, and the page says so.
    void finish();
    // Until the player asks for a new run; keys typed meanwhile are dropped.
    void wait_for_new_run();

    // The page's ?seed=N, the runner's --seed, for tests that play the page and the runner
    // side by side.
    static std::optional<double> PageSeed();
    // A ?seed= that the runner would refuse as its --seed: the page says so and plays nothing.
    static bool PageSeedRefused();

    // The game tells its questions and turns to the page, which tells the players in words.
    game::GameObserver& observer() { return narration_; }

    // The page's key events and its text field's input (see dice_page_key_down in the
    // source); key_down is true when the page should not handle the key too.
    bool key_down(std::string_view key, int modifiers);
    void key_up();
    void input(Edit edit, std::string_view text);

  private:
    void say(std::string_view utf8, Answer answer) override;
    void echo(std::string_view utf8) override;
    bool tap_counts();
    void paint_if_offered();
    void next_frame();
    bool deliver(screen::Key key);
    void take_released_keys();

    KeySources sources_;

    screen::Framebuffer shown_; // as the machine last offered it
    bool offered_ = false;
    std::array<std::uint32_t, screen::MaxWidth * screen::MaxHeight> rgba_{};

    FrameClock clock_;

    Narration narration_{*this};
    // Where the game is: in a blocking read, and when it last polled for a key.
    bool blocking_ = false;
    double polled_ = -1;
};

} // namespace web
