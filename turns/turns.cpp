/*
 * Runs the race as a loop of turns, in which a player sits out a rest, tries to enter the board
 * with a 6, or moves by the score of three dice. The dice travel in GameState from ThrowDice to
 * EnterBoard or ScoreDice, and CurrentPlayer picks the PlayerTable row. A true result passes from
 * MoveCar through PlayTurn and ends the loop with CurrentPlayer still the winner.
 */
#include "turns/turns.h"

#include "board/car_token.h"
#include "board/squares.h"
#include "board/track.h"
#include "turns/dice.h"
#include "turns/scoring.h"

namespace game {

namespace colour = screen::colour;

void PlayTurns(GameState& state, screen::Machine& machine) {
    state.CurrentPlayer = 1;
    for (;;) {
        if (PlayTurn(state, machine)) return;
        // Zero here lets the increment below give 1: with three players the order is 1, 2, 3, 1.
        if (state.CurrentPlayer == state.PlayerCount) state.CurrentPlayer = 0;
        state.CurrentPlayer += 1;
    }
}

bool PlayTurn(GameState& state, screen::Machine& machine) {
    const float player = state.CurrentPlayer;
    auto& table = state.PlayerTable;
    const int n = Slot(player);

    // A player on the rest square sits this turn out, silently.
    if (table.RestPending[n] == 1) {
        table.RestPending[n] = 0;
        table.RestServed[n] = 1;
        state.Observer->rests(n, table.PlayerName[n]);
        return false;
    }

    machine.LOCATE(23, 28);
    machine.PRINT("            "); // the twelve cells of the name field
    machine.COLOR(PlayerColour(player));
    machine.LOCATE(23, 28);
    machine.PRINT(table.PlayerName[n]);
    machine.COLOR(colour::White);
    state.Observer->turn_begins(n, table.PlayerName[n],
                                state.ComputerPlays == 1 && player == state.PlayerCount);

    // Another car's erasure on a shared square may have wiped this one: bring it back first.
    if (!(table.CellX[n] == 0 && table.CellY[n] == 0)) DrawCarToken(state, machine, player);

    ThrowDice(state, machine);

    // A zero in either coordinate means not yet on the board. The throw that enters is not scored
    // as well.
    if (!(table.CellX[n] > 0 && table.CellY[n] > 0)) {
        EnterBoard(state, machine);
        return false;
    }
    return MoveCar(state, machine);
}

void EnterBoard(GameState& state, screen::Machine& machine) {
    const bool six = state.Die1 == 6 || state.Die2 == 6 || state.Die3 == 6;
    if (six) {
        const int n = Slot(state.CurrentPlayer);
        state.PlayerTable.CellX[n] = squares::Start.x;
        state.PlayerTable.CellY[n] = squares::Start.y;
        DrawCarToken(state, machine, state.CurrentPlayer);
    }
    state.Observer->entered(six);
}

bool MoveCar(GameState& state, screen::Machine& machine) {
    // Erase before scoring, while the state still describes the old square.
    EraseCarToken(state, machine, state.CurrentPlayer);
    ScoreDice(state);
    MapPositionToCell(state);
    const int n = Slot(state.CurrentPlayer);
    // Landing exactly on 80 does not win: from 78, a single 1 stops at 80, while a 1 and a 5 reach
    // 81.
    if (state.PlayerTable.TrackPosition[n] > 80) {
        DrawCarAtHome(machine, state.CurrentPlayer);
        state.Observer->won(n, state.PlayerTable.PlayerName[n]);
        machine.CLS();
        return true;
    }
    state.Observer->reached(static_cast<int>(state.PlayerTable.TrackPosition[n]));
    DrawCarToken(state, machine, state.CurrentPlayer);
    ApplySpecialSquare(state, machine);
    return false;
}

} // namespace game
