/*
 * Asks the questions that open each new game and fills the player table from the answers. The
 * order matters: whether the computer plays decides if a single human is enough, the count decides
 * how many names are asked, and the computer takes the number after the last human. Each question
 * repeats until its answer is acceptable, so the later steps need no checks of their own.
 */
#include "game/setup.h"

#include "screen/text/cp775.h"

#include <cmath>

namespace game {

namespace colour = screen::colour;

namespace {

// A player of the new game starts off the board, with the rest square still ahead.
void ResetPlayer(GameState& state, float player) {
    // The name is left alone: AskPlayerNames resets a player before reading the name,
    // AddComputerPlayer after storing it.
    const int n = Slot(player);
    state.PlayerTable.TrackPosition[n] = 0;
    state.PlayerTable.CellX[n] = 0;
    state.PlayerTable.CellY[n] = 0;
    state.PlayerTable.RestServed[n] = 0;
    state.PlayerTable.RestPending[n] = 0;
}

} // namespace

void SetUpGame(GameState& state, screen::Machine& machine) {
    AskComputerPlayer(state, machine);
    AskPlayerCount(state, machine);
    AskPlayerNames(state, machine);
    AddComputerPlayer(state, machine);
}

void AskComputerPlayer(GameState& state, screen::Machine& machine) {
    do {
        machine.CLS();
        machine.LOCATE(15, 20);
        machine.PRINT(screen::Cp775("AR NORITE, KAD ŽAISTŲ KOMPIUTERIS (T/N)"));
        state.Observer->asked(Question::ComputerPlays, 0);
        const screen::Text key = screen::Machine::UCASE(machine.INPUT());
        // 5 marks an answer that is neither yes nor no, so a key other than T or N keeps the loop
        // going.
        state.ComputerPlays = 5;
        if (key == "T") state.ComputerPlays = 1;
        if (key == "N") state.ComputerPlays = 0;
    } while (state.ComputerPlays == 5);
}

void AskPlayerCount(GameState& state, screen::Machine& machine) {
    for (;;) {
        machine.CLS();
        machine.LOCATE(15, 25);
        screen::Text answer;
        state.Observer->asked(Question::PlayerCount, 0);
        machine.LINE_INPUT(screen::Cp775("IVESKITE ŽAIDĖJŲ SKAIČIŲ: "), answer);
        state.PlayerCount = screen::Machine::VAL(answer);
        machine.CLS();
        // The limit of 9 leaves room for the computer: 9 + 1 = 10, the last slot of the table. One
        // player passes only if the computer joins.
        const bool refused = state.PlayerCount < 1 || state.PlayerCount > 9 ||
                             (state.PlayerCount == 1 && state.ComputerPlays == 0);
        // The names, the computer's number and the rotation all count whole players, so a
        // count such as 2.5 is asked again like any other bad answer.
        const bool fractional = state.PlayerCount != std::floor(state.PlayerCount);
        if (!refused && !fractional) return;
    }
}

void AskPlayerNames(GameState& state, screen::Machine& machine) {
    for (float n = 1; n <= state.PlayerCount; n += 1) {
        ResetPlayer(state, n);
        // A reference into the table, so the line typed lands there directly and a refused name is
        // overwritten by the next try.
        screen::Text& name = state.PlayerTable.PlayerName[Slot(n)];
        for (;;) {
            machine.LOCATE(15, 27);
            machine.PRINT("KOKS", screen::PrintEnd::Stay);
            machine.PRINT(n, screen::PrintEnd::Stay);
            machine.PRINT(screen::Cp775("-OJO ŽAIDĖJO VARDAS?"));
            machine.LOCATE(16, 37);
            state.Observer->asked(Question::PlayerName, static_cast<int>(n));
            machine.LINE_INPUT("", name);
            machine.CLS();
            name = screen::Machine::UCASE(name);
            // Twelve characters pass and thirteen are refused; an empty name passes too.
            if (screen::Machine::LEN(name) <= 12) break;
            machine.LOCATE(15, 23);
            machine.COLOR(colour::Red);
            machine.PRINT(screen::Cp775("VARDAS PER ILGAS. PARAŠYKITE KITĄ."));
            state.Observer->asked(Question::NameTooLong, static_cast<int>(n));
            (void)machine.INPUT(); // the notice stays until a key, which is discarded
            machine.CLS();
            machine.COLOR(colour::White);
        }
    }
}

void AddComputerPlayer(GameState& state, screen::Machine& machine) {
    machine.CLS();
    machine.SCREEN(7);
    if (state.ComputerPlays == 1) {
        // The count rises before it is used as an index: with 3 humans it becomes 4, and the
        // computer is player 4.
        state.PlayerCount += 1;
        state.PlayerTable.PlayerName[Slot(state.PlayerCount)] = screen::Text("KOMPIUTERIS");
        ResetPlayer(state, state.PlayerCount);
    }
}

} // namespace game
