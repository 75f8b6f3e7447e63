#pragma once
// Everything the game keeps for the whole run: the player table, the counters, the dice, the
// title car picture and the opening title's offsets. Every game number is single precision.

#include "game/observer.h"
#include "screen/text/text_value.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace game {

using screen::Text;

inline constexpr int PlayerSlots = 11; // slots 0..10; players count from 1

// Six parallel tables, indexed by player number.
struct PlayerTables {
    std::array<Text, PlayerSlots> PlayerName{};
    std::array<float, PlayerSlots> TrackPosition{};
    std::array<float, PlayerSlots> CellX{};
    std::array<float, PlayerSlots> CellY{};
    std::array<float, PlayerSlots> RestPending{};
    std::array<float, PlayerSlots> RestServed{};
};

// A number used as a table index: rounded to the nearest whole number, half to even, and held
// to the table so that nothing is ever read or written outside it.
inline int Slot(float number) {
    if (std::isnan(number)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(number, 0.0f, float{PlayerSlots - 1})));
}

// GET's buffer for the 231 x 68 title car: declared as 2,064 four-byte elements.
using TitleCarImage = std::array<std::uint8_t, 2064 * 4>;

struct GameState {
    PlayerTables PlayerTable;
    float PlayerCount = 0;
    float ComputerPlays = 0;
    float CurrentPlayer = 0;

    // The DiceSet and the keys that stopped a human player's dice.
    float Die1 = 0, Die2 = 0, Die3 = 0;
    Text StopKey1, StopKey2, StopKey3;

    TitleCarImage TitleCar{};

    // The opening title's counters.
    float PresenterOffset = 0;
    float PresentsOffset = 0;
    float TitleOffset = 0;

    // Told of the questions and of each turn's events; never null.
    GameObserver* Observer = &NoObserver();
};

} // namespace game
