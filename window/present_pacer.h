#pragma once
// When the window may hand a picture to the display.
//
// The game paces itself: its animations call Machine::frame(rate) at their own rates (game/pace.h),
// and every frame offers a picture. The display takes pictures at its own refresh rate, and a
// vsynced present blocks until the next vertical blank. Presenting every offered picture would
// let the display's rate leak into the game's: a 120-a-second slide on a 60 Hz display would wait
// a whole refresh at every frame and run at half speed.
//
// So a picture goes to the display only when a refresh is due: no sooner than a little before one
// refresh period after the previous present returned (which, with vsync, is when that refresh
// began). Until then the newest picture waits, and is presented at the due time from wherever the
// machine next hands control to the window (the wait of a frame, a key poll, a blocking read, the
// speaker). A present made at the due time blocks only for the small margin until the blank, so
// an animation faster than the display drops the pictures the display could not show anyway and
// keeps its rate, and one slower than the display has each of its pictures shown at the next
// refresh, whole and untorn. Without working vsync this still holds the presents to the display's
// rate, which keeps the cost of an animation low.

#include <algorithm>

namespace window {

class PresentPacer {
  public:
    // refresh_rate: the display's refreshes a second; 0 when unknown.
    explicit PresentPacer(double refresh_rate = 0) { set_refresh_rate(refresh_rate); }

    void set_refresh_rate(double refresh_rate) {
        period_ = 1.0 / (refresh_rate > 0 ? refresh_rate : DefaultRate);
        // Early enough to catch the blank despite a late wake-up, late enough that the present
        // cannot fall before the blank that the previous one waited for.
        margin_ = std::min(0.002, period_ / 4);
    }

    // The earliest time at which the next present waits for no more than the margin.
    double due_at() const { return last_present_ + period_ - margin_; }
    bool due(double now) const { return now >= due_at(); }

    // Call with the time at which a present returned.
    void presented(double now) { last_present_ = now; }

    double period() const { return period_; }

    // When a waiting picture is to be presented, if the machine's flow resumes at `resume`: at
    // its refresh, or at `resume` itself where a present does not wait for the blank and the
    // refresh falls no more than the margin before it. The flow's next offer then comes at once,
    // still in time for that refresh, and is shown in place of the waiting picture: an animation
    // twice as fast as the display wakes the window once a frame, not twice.
    double present_time(double resume, bool vsync) const {
        const double due = due_at();
        if (!vsync && due <= resume && resume - due <= margin_) return resume;
        return std::min(due, resume);
    }

  private:
    static constexpr double DefaultRate = 60;
    double period_ = 1.0 / DefaultRate;
    double margin_ = 0.002;
    double last_present_ = -1e9;
};

} // namespace window
