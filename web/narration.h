#pragma once
// The game told in Lithuanian words, for the page's live region and for the line of large text
// under the picture: each question as the game prints it, with the answer as it is typed, and
// each turn's events. It also knows what kind of answer the game waits for, so that the page
// can offer the keys that fit. No browser is needed to ask, so the tests ask natively.

#include "game/observer.h"
#include "screen/key_queue.h"

#include <string>
#include <string_view>

namespace web {

// What the game waits for, and so which on-screen keys fit.
enum class Answer {
    AnyKey = 0, // the title wait, a notice: one large key
    YesNo = 1,  // T or N
    Count = 2,  // digits and Enter
    Name = 3,   // letters from the system's keyboard, and Enter
    Board = 4,  // the race: any key stops a die or ends a throw
};

class Narration final : public game::GameObserver {
  public:
    class Page {
      public:
        virtual ~Page() = default;
        // A new line for the live region; the answer the page's keys should fit.
        virtual void say(std::string_view utf8, Answer answer) = 0;
        // The question with the answer typed so far, for the line under the picture.
        virtual void echo(std::string_view utf8) = 0;
    };
    explicit Narration(Page& page) : page_(page) {}

    void asked(game::Question question, int player) override;
    void turn_begins(int player, const game::Text& name, bool computer) override;
    void rests(int player, const game::Text& name) override;
    void die_stopped(int die, int value) override;
    void entered(bool entered) override;
    void reached(int position) override;
    void square_acts(game::SquareEffect effect, int to) override;
    void won(int player, const game::Text& name) override;

    // A key on its way to the game: while the game reads a line, it goes into the echo.
    void typed(screen::Key key);

    Answer answer() const { return answer_; }
    bool reading_line() const { return line_; }

  private:
    void say(const std::string& utf8, Answer answer);

    Page& page_;
    Answer answer_ = Answer::AnyKey;
    bool line_ = false;    // a line question is open
    std::string question_; // its text
    std::string typed_;    // and the answer so far, in UTF-8
    std::string name_;     // whose turn it is
};

} // namespace web
