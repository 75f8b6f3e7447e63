#pragma once
// The page's clock: the display's animation frames drive the game's pace points.
//
// The game's animations ask for their own rates (game/pace.h); the display shows a frame at its
// own (60, 120, 144 Hz, ...), and the page can show a picture only at a frame. The game's time
// runs on from step to step; a step whose time falls within the display's latest frame goes on
// at once (its picture could not be shown any sooner), and one past it waits for the next frame.
// So a 120-a-second slide makes two steps a frame at 60 Hz and shows the second; a 15-a-second
// one shows each step at the frame after its time; and a background tab, which gets no frames,
// pauses the game instead of racing it.
//
// The game's time stays within one frame of the real time: a step slower than a frame, a wait
// for a key, or a tab shown again after a while go on from the display's time, rather than
// racing through the steps that were missed.

#include <algorithm>

namespace web {

class FrameClock {
  public:
    explicit FrameClock(double now) : game_(now), frame_(now) {}

    // The game's time, with the real time at hand.
    double now(double real_now) {
        game_ = std::max(game_, real_now - period_);
        return game_;
    }

    // A step moves the game on to `when`; while the game is ahead of the display's latest frame
    // it waits for the next.
    void advance(double when) { game_ = std::max(game_, when); }
    bool ahead_of_display() const { return game_ > frame_; }

    // A display frame began (the time a frame callback is given).
    void frame_began(double at) {
        const double gap = at - frame_;
        if (gap > 0 && gap < LongestFrame) period_ += (gap - period_) / 8;
        frame_ = at;
        game_ = std::max(game_, frame_ - period_);
    }

    // The game woke from a wait for a key at a frame that began `at`.
    void woke(double at) { frame_ = std::max(frame_, at); }

    double frame_time() const { return frame_; }
    double frame_period() const { return period_; }

  private:
    // Gaps longer than this between frames are pauses (a hidden tab, a wait), not frames.
    static constexpr double LongestFrame = 0.1;

    double game_;
    double frame_;
    double period_ = 1.0 / 60; // measured as the frames come
};

} // namespace web
