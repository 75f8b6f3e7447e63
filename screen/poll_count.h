#pragma once
// A count of INKEY$ polls. A headless wait is such a count, so 64 bits, which outlast any
// script; and the count stops at the top rather than wrap.

#include <cstdint>
#include <limits>

namespace screen {

class PollCount {
  public:
    static constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();

    void add(std::uint64_t polls = 1) { value_ = polls > Most - value_ ? Most : value_ + polls; }
    void reset() { value_ = 0; }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0;
};

} // namespace screen
