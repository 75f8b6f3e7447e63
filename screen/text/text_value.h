#pragma once
// A short text of code page 775 bytes that lives in place: the game's names, keys and typed
// lines never touch the heap, so nothing is allocated while the game runs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen {

class Text {
  public:
    // The longest line LINE INPUT takes.
    static constexpr std::size_t Capacity = 255;

    constexpr Text() = default;
    constexpr Text(std::string_view bytes) { assign(bytes); }

    constexpr void assign(std::string_view bytes) {
        size_ = static_cast<std::uint8_t>(std::min(bytes.size(), Capacity));
        std::copy_n(bytes.data(), size_, bytes_.data());
    }
    constexpr void clear() { size_ = 0; }
    // Appends one byte; returns false (and changes nothing) when the text is full.
    constexpr bool push_back(char byte) {
        if (size_ == Capacity) return false;
        bytes_[size_++] = byte;
        return true;
    }
    constexpr void pop_back() {
        if (size_ > 0) --size_;
    }

    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const char* data() const { return bytes_.data(); }
    constexpr std::uint8_t byte(std::size_t i) const {
        return static_cast<std::uint8_t>(bytes_[i]);
    }
    constexpr char& operator[](std::size_t i) { return bytes_[i]; }
    constexpr char operator[](std::size_t i) const { return bytes_[i]; }
    constexpr std::string_view view() const { return {bytes_.data(), size_}; }
    constexpr operator std::string_view() const { return view(); }

    friend constexpr bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
    friend constexpr bool operator==(const Text& a, std::string_view b) { return a.view() == b; }

  private:
    std::array<char, Capacity> bytes_{};
    std::uint8_t size_ = 0;
};

} // namespace screen
