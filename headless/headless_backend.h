#pragma once
// The backend without a window: keys come from a script, the clock is virtual and every pace
// point is free, and the speaker's samples are kept for whoever wants to hear them.

#include "screen/backend.h"
#include "screen/key_queue.h"
#include "screen/poll_count.h"

#include <cstdint>
#include <span>
#include <vector>

namespace headless {

// One key of a script, with the number of empty INKEY$ polls it waits for first.
struct ScriptKey {
    screen::Key key;
    std::uint64_t wait = 0;
};

// A whole key script held compactly, for scripts as long as a person could ever type: a key
// takes two bytes, and a wait is kept only where one is written.
class KeyScript {
  public:
    KeyScript() = default;
    KeyScript(std::span<const ScriptKey> keys);
    KeyScript(const std::vector<ScriptKey>& keys) : KeyScript(std::span(keys)) {}

    void push_back(ScriptKey key);
    void clear();
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    screen::Key key(std::size_t i) const { return keys_[i]; }
    std::uint64_t wait(std::size_t i) const;
    // All the waits together, held at the largest count there is.
    std::uint64_t total_wait() const;
    // Makes room for this many keys and waits.
    void reserve(std::size_t keys, std::size_t waits);
    // Gives back what growing left unused.
    void shrink_to_fit();

  private:
    struct HeldBack {
        std::size_t before; // the index of the key it holds back
        std::uint64_t polls;
    };
    std::vector<screen::Key> keys_;
    std::vector<HeldBack> waits_; // by index
};

class HeadlessBackend final : public screen::Backend {
  public:
    // poll_limit: once the script is used up, the run stops at the empty INKEY$ poll that
    // follows poll_limit empty polls in a row (0: at the first).
    HeadlessBackend(KeyScript script, std::uint64_t poll_limit);

    void present(const screen::Framebuffer& framebuffer) override;
    void take_keys(screen::Wait wait) override;
    bool sound(std::span<const std::int16_t> samples) override;
    double clock() override { return clock_; }
    void sleep_until(double when) override;
    double time_of_day() override { return 0; }

    // Keep what PLAY sounds (off by default, so that a plain run stores nothing).
    void keep_sound(bool keep) { keep_sound_ = keep; }
    const std::vector<std::int16_t>& sound_heard() const { return heard_; }
    std::uint64_t presents() const { return presents_; }
    bool script_used_up() const { return next_ >= script_.size(); }

  private:
    screen::Key hand_over();

    KeyScript script_;
    std::size_t next_ = 0;
    std::uint64_t next_wait_ = 0;   // the wait of the key at next_
    screen::PollCount empty_polls_; // since the last key was handed over
    std::uint64_t poll_limit_;
    double clock_ = 0;
    bool keep_sound_ = false;
    std::vector<std::int16_t> heard_;
    std::uint64_t presents_ = 0;
};

} // namespace headless
