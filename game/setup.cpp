#include "game/setup.h"

namespace game {

// TODO(race): the setup questions.
void SetUpGame(GameState& state, screen::Machine& machine) { AddComputerPlayer(state, machine); }
void AskComputerPlayer(GameState&, screen::Machine&) {}
void AskPlayerCount(GameState&, screen::Machine&) {}
void AskPlayerNames(GameState&, screen::Machine&) {}
void AddComputerPlayer(GameState&, screen::Machine& machine) {
    machine.CLS();
    machine.SCREEN(7);
}

} // namespace game
