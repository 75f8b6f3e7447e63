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

// The keys that have names, as the program receives them: Enter, Backspace, Esc and Tab as
// their characters, the others as extended keys with their scan codes.
namespace keys {
inline constexpr Key Enter = Key::character(13), Backspace = Key::character(8),
                     Esc = Key::character(27), Tab = Key::character(9);
inline constexpr Key Up = Key::scan(72), Down = Key::scan(80), Left = Key::scan(75),
                     Right = Key::scan(77), Home = Key::scan(71), End = Key::scan(79),
                     PgUp = Key::scan(73), PgDn = Key::scan(81), Ins = Key::scan(82),
                     Del = Key::scan(83);
inline constexpr Key F1 = Key::scan(59), F2 = Key::scan(60), F3 = Key::scan(61), F4 = Key::scan(62),
                     F5 = Key::scan(63), F6 = Key::scan(64), F7 = Key::scan(65), F8 = Key::scan(66),
                     F9 = Key::scan(67), F10 = Key::scan(68), F11 = Key::scan(133),
                     F12 = Key::scan(134);

// Ctrl with a letter types the letter's place in the alphabet (Ctrl+A 1 .. Ctrl+Z 26, either
// case) and Ctrl+[ types Esc (27), as a PC keyboard gives them; with any other key Ctrl types
// nothing of its own.
constexpr std::optional<Key> WithCtrl(char32_t c) {
    if (c >= 'a' && c <= 'z') return Key::character(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return Key::character(static_cast<std::uint8_t>(c - 'A' + 1));
    if (c == '[') return Esc;
    return std::nullopt;
}
} // namespace keys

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
