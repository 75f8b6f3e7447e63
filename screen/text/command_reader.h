#pragma once
// The one reader of the machine's little languages: DRAW's and PLAY's command strings and the
// numbers VAL reads. It walks a text a character at a time, upper-casing letters, and reads
// runs of digits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace screen {

class CommandReader {
  public:
    // Blanks::Skipped: blanks are passed over wherever they stand, so the reader never rests on
    // one. Blanks::Kept: a blank is a character like any other, unless a read skips it.
    enum class Blanks { Kept, Skipped };

    constexpr CommandReader(std::string_view text, Blanks blanks) : text_(text), blanks_(blanks) {
        settle();
    }

    constexpr bool done() const { return at_ >= text_.size(); }
    constexpr std::size_t position() const { return at_; }
    // The character here, upper-cased; '\0' at the end.
    constexpr char peek() const { return done() ? '\0' : upper(text_[at_]); }
    constexpr char take() {
        const char c = peek();
        if (!done()) advance();
        return c;
    }
    constexpr bool take_if(char wanted) {
        if (done() || peek() != wanted) return false;
        advance();
        return true;
    }
    constexpr bool at_digit() const { return is_digit(peek()); }
    constexpr void skip_blanks() {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }

    // The digits from here, their value held at `ceiling` however many there are; nothing (and
    // nothing taken) when no digit is here. `after_blanks`: blanks before the digits are passed
    // over too, but only when digits follow them.
    constexpr std::optional<std::int64_t> digits(std::int64_t ceiling, bool after_blanks = false) {
        std::size_t i = at_;
        if (after_blanks)
            while (i < text_.size() && text_[i] == ' ')
                ++i;
        if (i >= text_.size() || !is_digit(text_[i])) return std::nullopt;
        at_ = i;
        std::int64_t value = 0;
        while (at_digit()) {
            const std::int64_t digit = text_[at_] - '0';
            value = value * 10 + digit < ceiling ? value * 10 + digit : ceiling;
            advance();
        }
        return value;
    }

  private:
    static constexpr char upper(char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
    constexpr void settle() {
        if (blanks_ == Blanks::Skipped) skip_blanks();
    }
    constexpr void advance() {
        ++at_;
        settle();
    }

    std::string_view text_;
    Blanks blanks_;
    std::size_t at_ = 0;
};

} // namespace screen
