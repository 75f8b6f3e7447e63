#pragma once
// What happens in a game, told as it happens, for a front end that tells the players in words:
// a page read by a screen reader cannot see the questions, the dice or the cars. Nothing the
// game does depends on whether anyone listens; the window and the runner do not.

#include "screen/text/text_value.h"

namespace game {

using screen::Text;

// The questions the game asks, each where it prints it.
enum class Question {
    Title,         // any key
    ComputerPlays, // yes or no
    PlayerCount,   // a line
    PlayerName,    // a line, for player `player`
    NameTooLong,   // any key
    Replay,        // yes or no
};

// The squares that do something when a car ends its move on them.
enum class SquareEffect { Rest, Shortcut, Setback };

class GameObserver {
  public:
    virtual ~GameObserver() = default;
    virtual void asked(Question /*question*/, int /*player*/) {}
    // A player's turn, the name shown in the panel. A player who rests this turn is told by
    // rests() instead.
    virtual void turn_begins(int /*player*/, const Text& /*name*/, bool /*computer*/) {}
    virtual void rests(int /*player*/, const Text& /*name*/) {}
    // Die 1 to 3 stopped (or was rolled) at `value`, as the panel shows it.
    virtual void die_stopped(int /*die*/, int /*value*/) {}
    // After the throw of a car still off the board: a 6 puts it on the start square.
    virtual void entered(bool /*entered*/) {}
    // The car's track position after its move (0 is the start square, 80 the last).
    virtual void reached(int /*position*/) {}
    // The square the car stands on acts: a rest to come, or a jump to `to`.
    virtual void square_acts(SquareEffect /*effect*/, int /*to*/) {}
    virtual void won(int /*player*/, const Text& /*name*/) {}
};

// The observer a game has when no one listens: it keeps nothing, so one serves every game.
inline GameObserver& NoObserver() {
    static GameObserver nobody;
    return nobody;
}

} // namespace game
