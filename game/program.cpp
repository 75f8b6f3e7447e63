/*
 * Runs the whole program in two stages: a start-up that draws the title, then an endless loop of
 * set-up, board, turns, celebration and replay question. One GameState passes through every step,
 * so set-up must fill the player table before the turns use it. The loop has no exit of its own
 * and ends only when a call throws.
 */
#include "game/program.h"

#include "board/board.h"
#include "game/setup.h"
#include "presentation/presentation.h"
#include "screen/text/cp775.h"
#include "turns/turns.h"

namespace game {

namespace colour = screen::colour;

void RunProgram(GameState& state, screen::Machine& machine) {
    StartUp(state, machine);
    PlayGames(state, machine);
}

void StartUp(GameState& state, screen::Machine& machine) {
    BuildTitleCar(state, machine);
    state.TitleOffset = 0;
    state.PresentsOffset = 0;
    state.PresenterOffset = 0;
    machine.RANDOMIZE(machine.TIMER());
    PlayOpeningTitle(state, machine);
}

void PlayGames(GameState& state, screen::Machine& machine) {
    state.Observer->asked(Question::Title, 0);
    (void)machine.INPUT(); // the title wait: whatever key it is, it is discarded

    // The game loop, until "N".
    for (;;) {
        SetUpGame(state, machine);
        DrawBoard(machine);
        PlayTurns(state, machine);
        CelebrateWinner(state, machine);
        AskReplay(state, machine);
    }
}

void AskReplay(GameState& state, screen::Machine& machine) {
    for (;;) {
        machine.CLS();
        machine.SCREEN(7);
        machine.COLOR(colour::White);
        machine.LOCATE(12, 12);
        machine.PRINT(screen::Cp775("DAR ŽAISITE (T/N) ?"));
        state.Observer->asked(Question::Replay, 0);
        const screen::Text answer = screen::Machine::UCASE(machine.INPUT());
        if (answer == "T") {
            machine.COLOR(colour::White);
            machine.SCREEN(12);
            return;
        }
        // END leaves by throwing, so "N" never starts another pass. A key other than T or N falls
        // through, and the question is drawn afresh.
        if (answer == "N") machine.END();
    }
}

} // namespace game
