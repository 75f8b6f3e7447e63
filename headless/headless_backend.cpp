/*
 * Feeds the game scripted keys and a virtual clock in place of a keyboard and real time. Keys are
 * handed over in order, either at once to a blocking read or after their wait in empty polls. When
 * the script runs out, a thrown ProgramEnd stops the run. Time moves only through sound and
 * sleeps.
 */
#include "headless/headless_backend.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace headless {

KeyScript::KeyScript(std::span<const ScriptKey> keys) {
    keys_.reserve(keys.size());
    for (const ScriptKey& key : keys)
        push_back(key);
}

void KeyScript::push_back(ScriptKey key) {
    // The index is taken before the key is appended, so it names this key. It also keeps waits_
    // sorted, which the binary search in wait() relies on.
    if (key.wait != 0) waits_.push_back({keys_.size(), key.wait});
    keys_.push_back(key.key);
}

void KeyScript::clear() {
    keys_.clear();
    waits_.clear();
}

std::uint64_t KeyScript::wait(std::size_t i) const {
    const auto found =
        std::lower_bound(waits_.begin(), waits_.end(), i,
                         [](const HeldBack& w, std::size_t at) { return w.before < at; });
    return found != waits_.end() && found->before == i ? found->polls : 0;
}

std::uint64_t KeyScript::total_wait() const {
    std::uint64_t total = 0;
    for (const HeldBack& wait : waits_)
        total = wait.polls > std::numeric_limits<std::uint64_t>::max() - total
                    ? std::numeric_limits<std::uint64_t>::max()
                    : total + wait.polls;
    return total;
}

void KeyScript::reserve(std::size_t keys, std::size_t waits) {
    keys_.reserve(keys);
    waits_.reserve(waits);
}

void KeyScript::shrink_to_fit() {
    keys_.shrink_to_fit();
    waits_.shrink_to_fit();
}

HeadlessBackend::HeadlessBackend(KeyScript script, std::uint64_t poll_limit)
    : script_(std::move(script)), poll_limit_(poll_limit) {
    if (!script_used_up()) next_wait_ = script_.wait(0);
}

screen::Key HeadlessBackend::hand_over() {
    const screen::Key key = script_.key(next_++);
    next_wait_ = script_used_up() ? 0 : script_.wait(next_);
    empty_polls_.reset();
    return key;
}

void HeadlessBackend::present(const screen::Framebuffer&) {
    ++presents_;
}

void HeadlessBackend::take_keys(screen::Wait wait) {
    if (wait == screen::Wait::UntilKey) {
        // A blocking read takes the next key whatever its wait.
        if (script_used_up()) throw screen::ProgramEnd{screen::ProgramEnd::Why::KeysUsedUp};
        type(hand_over());
        return;
    }
    if (script_used_up()) {
        if (empty_polls_.value() >= poll_limit_)
            throw screen::ProgramEnd{screen::ProgramEnd::Why::PollLimit};
        empty_polls_.add();
        return;
    }
    // A key with a wait of 2 lets two polls pass empty and arrives on the third.
    if (empty_polls_.value() >= next_wait_) {
        type(hand_over());
        return;
    }
    empty_polls_.add();
}

bool HeadlessBackend::sound(std::span<const std::int16_t> samples) {
    if (keep_sound_) heard_.insert(heard_.end(), samples.begin(), samples.end());
    // The clock advances by the length of the sound even when the samples are not kept.
    clock_ += static_cast<double>(samples.size()) / screen::SampleRate;
    return true;
}

void HeadlessBackend::sleep_until(double when) {
    // A moment already past leaves the clock alone, so it never runs backwards.
    if (when > clock_) clock_ = when;
}

} // namespace headless
