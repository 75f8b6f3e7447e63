#include "headless/headless_backend.h"

#include "screen/machine.h"

namespace screen {

HeadlessBackend::HeadlessBackend(std::span<const ScriptKey> script, std::uint64_t poll_limit)
    : script_(script), poll_limit_(poll_limit) {}

void HeadlessBackend::present(const Screen&) {
    ++presents_;
}

void HeadlessBackend::take_keys(Wait wait) {
    if (wait == Wait::UntilKey) {
        // A blocking read takes the next key whatever its wait.
        if (script_used_up()) throw ProgramEnd{ProgramEnd::Why::KeysUsedUp};
        type(script_[next_++].key);
        empty_polls_ = 0;
        return;
    }
    if (script_used_up()) {
        if (empty_polls_ >= poll_limit_) throw ProgramEnd{ProgramEnd::Why::PollLimit};
        ++empty_polls_;
        return;
    }
    if (empty_polls_ >= script_[next_].wait) {
        type(script_[next_++].key);
        empty_polls_ = 0;
        return;
    }
    ++empty_polls_;
}

bool HeadlessBackend::sound(std::span<const std::int16_t> samples) {
    if (keep_sound_) heard_.insert(heard_.end(), samples.begin(), samples.end());
    clock_ += static_cast<double>(samples.size()) / SampleRate;
    return true;
}

void HeadlessBackend::sleep_until(double when) {
    if (when > clock_) clock_ = when;
}

} // namespace screen
