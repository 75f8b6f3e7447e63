#include "turns/dice.h"

#include "game/pace.h"

#include <cmath>

namespace game {

namespace colour = screen::colour;

namespace {

using screen::LineShape;

// Where each die stands in the panel: its box, then the text row its value is printed on.
struct DiePlace {
    float x1, y1, x2, y2;
    int row;
};
constexpr DiePlace DiePlaces[3] = {
    {8, 110, 31, 90, 13},
    {8, 130, 31, 150, 18},
    {8, 170, 31, 190, 23},
};

const DiePlace& PlaceOf(float k) {
    return DiePlaces[Slot(k - 1) % 3];
}

float& DieOf(GameState& state, float k) {
    if (k == 1) return state.Die1;
    if (k == 2) return state.Die2;
    return state.Die3;
}

screen::Text& StopKeyOf(GameState& state, float k) {
    if (k == 1) return state.StopKey1;
    if (k == 2) return state.StopKey2;
    return state.StopKey3;
}

bool IsComputerPlayer(const GameState& state) {
    return state.ComputerPlays == 1 && state.CurrentPlayer == state.PlayerCount;
}

} // namespace

void ThrowDice(GameState& state, screen::Machine& machine) {
    for (float k = 1; k <= 3; k += 1) {
        float& die = DieOf(state, k);
        if (IsComputerPlayer(state)) {
            die = RollDie(machine);
        } else {
            die = StopDie(machine, k, StopKeyOf(state, k));
            // Three dice stopped with Enter, and no 1 among the first two: the third turns
            // into a 1. Nothing on the screen tells the players so.
            const screen::Text enter = screen::Machine::CHR(13);
            if (k == 3 && state.Die1 != 1 && state.Die2 != 1 && state.StopKey1 == enter &&
                state.StopKey2 == enter && state.StopKey3 == enter) {
                state.Die3 = 1;
            }
        }
        ShowDie(machine, k, die);
        state.Observer->die_stopped(static_cast<int>(k), static_cast<int>(die));
    }
    (void)machine.INPUT(); // the three values stay until a key, which is discarded
    ClearDicePanel(machine);
}

float StopDie(screen::Machine& machine, float k, screen::Text& key) {
    float value = 1;
    for (;;) {
        if (value > 6) value = 1;
        DicePause(machine);
        ShowDie(machine, k, value);
        // The stop key is stored only when the die stops: the polls that find no key leave the
        // previous throw's key in place.
        const screen::Text polled = machine.INKEY();
        if (!polled.empty()) {
            key = polled;
            return value;
        }
        value += 1;
    }
}

float RollDie(screen::Machine& machine) {
    for (;;) {
        const float value = std::trunc(machine.RND() * 6 + 1);
        if (value != 7) return value;
    }
}

void ShowDie(screen::Machine& machine, float k, float value) {
    const DiePlace& place = PlaceOf(k);
    machine.LINE(place.x1, place.y1, place.x2, place.y2, colour::Black, LineShape::FilledBox);
    machine.LOCATE(place.row, 2);
    machine.PRINT(value);
}

// The die's pace: a new value every displayed frame, far too fast to aim at, so the die stays a
// game of chance.
void DicePause(screen::Machine& machine) {
    machine.frame(pace::DieRate);
}

void ClearDicePanel(screen::Machine& machine) {
    machine.LINE(0, 190, 40, 90, colour::Cyan, LineShape::FilledBox);
    machine.LINE(0, 190, 40, 90, colour::Blue, LineShape::Box);
}

} // namespace game
