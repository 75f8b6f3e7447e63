#pragma once
// The type-ahead buffer: keys wait here, in the order typed, until a read takes them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace screen {

// A key as the program sees it: one code page 775 byte, or an extended key (arrows, function
// keys, ...) that arrives as the two bytes 0 and its scan code.
struct Key {
    std::uint8_t byte = 0; // the character, or the scan code of an extended key
    bool extended = false;

    static constexpr Key character(std::uint8_t b) { return {b, false}; }
    static constexpr Key scan(std::uint8_t code) { return {code, true}; }
    friend constexpr bool operator==(Key, Key) = default;
};

class KeyQueue {
  public:
    // Generous, so that nothing typed ahead is lost; keys beyond it are dropped.
    static constexpr std::size_t Capacity = 4096;

    bool push(Key key) {
        if (count_ == Capacity) return false;
        keys_[(head_ + count_) % Capacity] = key;
        ++count_;
        return true;
    }
    std::optional<Key> pop() {
        if (count_ == 0) return std::nullopt;
        Key key = keys_[head_];
        head_ = (head_ + 1) % Capacity;
        --count_;
        return key;
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void clear() { head_ = count_ = 0; }

  private:
    std::array<Key, Capacity> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace screen
