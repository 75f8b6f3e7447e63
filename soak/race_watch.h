#pragma once
// Watches a whole run of the game, one key at a time, and holds the race to what must be true
// whatever the players type: every car on its square of the track or off the board, positions
// whole and moving only forwards (but for the setback square), the rest taken at most once a
// game, turns in rotation, the names and the player count within their bounds, and no way out
// of a race but a winner.

#include "game/game_state.h"
#include "screen/machine.h"

#include <array>
#include <cstdint>
#include <string>

namespace soak {

// The cell of every position 0..80, told square by square along the board.
const std::array<std::array<float, 2>, 81>& TrackCells();

class RaceWatch final : public screen::ReadObserver {
  public:
    RaceWatch(const game::GameState& state, const screen::Machine& machine)
        : state_(state), machine_(machine) {}

    void blocking_read_starts() override {}
    void key_taken(screen::Statement, screen::Key, std::uint64_t) override { check(); }
    void line_taken(const screen::Text&) override { check(); }

    // The first thing found wrong, with the number of the key it was found at; empty while all
    // is well. Nothing more is checked once something is wrong.
    const std::string& fault() const { return fault_; }
    std::uint64_t keys() const { return keys_; }
    int races_started() const { return races_started_; }
    int races_won() const { return races_won_; }
    bool in_race() const { return in_race_; }

  private:
    struct Snapshot {
        float current = 0;
        game::PlayerTables table;
    };

    void check();
    bool check_player(int n, int winner);
    bool check_move(const Snapshot& before);
    int winner() const; // the one player past 80, 0 if none, -1 if more than one
    bool fail(const std::string& what);

    const game::GameState& state_;
    const screen::Machine& machine_;
    std::string fault_;
    std::uint64_t keys_ = 0;
    int races_started_ = 0, races_won_ = 0;
    bool in_race_ = false;
    Snapshot last_;
};

} // namespace soak
