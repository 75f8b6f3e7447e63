#include "soak/race_watch.h"

#include <cmath>

namespace soak {

namespace {

bool Whole(float v) {
    return std::isfinite(v) && v == std::trunc(v);
}
bool Flag(float v) {
    return v == 0 || v == 1;
}

// The track as a walk over the board: where each stretch starts, which way it runs and how many
// squares it has. Written out independently of the game's own rules, which it checks.
struct Stretch {
    int x, y, dx, dy, squares;
};
constexpr std::array<Stretch, 10> Stretches = {{
    {50, 120, 20, 0, 12},   // 0..11 eastwards
    {270, 100, 0, -20, 3},  // 12..14 northwards
    {250, 60, -20, 0, 9},   // 15..23 westwards
    {90, 80, 20, 0, 9},     // 24..32 eastwards
    {250, 100, -20, 0, 10}, // 33..42 westwards
    {70, 80, 0, -20, 2},    // 43..44 up column x 70
    {50, 60, 0, -20, 2},    // 45..46 up column x 50
    {50, 20, 20, 0, 14},    // 47..60 eastwards
    {310, 40, 0, 20, 7},    // 61..67 southwards
    {290, 160, -20, 0, 13}, // 68..80 westwards
}};

std::array<std::array<float, 2>, 81> WalkTrack() {
    std::array<std::array<float, 2>, 81> cells{};
    int p = 0;
    for (const Stretch& s : Stretches)
        for (int i = 0; i < s.squares; ++i, ++p)
            cells[static_cast<std::size_t>(p)] = {static_cast<float>(s.x + i * s.dx),
                                                  static_cast<float>(s.y + i * s.dy)};
    return cells;
}

constexpr std::array<float, 2> StartSquare = {50, 120};
constexpr std::array<float, 2> RestSquare = {50, 60};

} // namespace

const std::array<std::array<float, 2>, 81>& TrackCells() {
    static const auto cells = WalkTrack();
    return cells;
}

bool RaceWatch::fail(const std::string& what) {
    if (fault_.empty()) fault_ = "key " + std::to_string(keys_) + ": " + what;
    return false;
}

int RaceWatch::winner() const {
    int found = 0;
    for (int n = 1; n <= static_cast<int>(state_.PlayerCount) && n < game::PlayerSlots; ++n) {
        if (state_.PlayerTable.TrackPosition[static_cast<std::size_t>(n)] <= 80) continue;
        if (found != 0) return -1;
        found = n;
    }
    return found;
}

bool RaceWatch::check_player(int n, int winner) {
    const auto& t = state_.PlayerTable;
    const auto i = static_cast<std::size_t>(n);
    const std::string who = "player " + std::to_string(n) + " ";
    const float p = t.TrackPosition[i];
    const std::array<float, 2> cell = {t.CellX[i], t.CellY[i]};
    if (t.PlayerName[i].size() > 12) return fail(who + "has a name of more than 12 bytes");
    if (!Whole(p) || p < 0) return fail(who + "has a position that is not a whole number from 0");
    if (p > 80 && n != winner) return fail(who + "is past 80 but not the winner");
    if (p == 11 || p == 77) return fail(who + "stays on a jump square");
    if (cell[0] == 0 && cell[1] == 0) {
        if (p != 0) return fail(who + "is off the board at a position other than 0");
    } else if (p <= 80) {
        if (cell != TrackCells()[static_cast<std::size_t>(p)])
            return fail(who + "stands on a cell that is not its position's square");
    } else {
        // Home keeps the cell of the square the winning move started from, at most 10 back.
        if (p > 90) return fail(who + "went home by more than a move");
        bool found = false;
        for (int q = static_cast<int>(p) - 10; q <= 80; ++q)
            found = found || cell == TrackCells()[static_cast<std::size_t>(q)];
        if (!found) return fail(who + "went home from a square no move reaches home from");
    }
    const float pending = t.RestPending[i], served = t.RestServed[i];
    if (!Flag(pending) || !Flag(served)) return fail(who + "has a rest flag other than 0 or 1");
    if (pending == 1 && (served == 1 || p != 45 || cell != RestSquare))
        return fail(who + "is to rest without standing on the rest square for the first time");
    return true;
}

// Between two keys of a race only the player whose turn it was moves, by one move (0 to 10
// points, the shortcut and setback jumps included, or onto the start square), and the turn goes
// round to the next player, those who are to rest sitting their turn out on the way.
bool RaceWatch::check_move(const Snapshot& before) {
    const auto& now = state_.PlayerTable;
    const int count = static_cast<int>(state_.PlayerCount);
    const int mover = static_cast<int>(before.current);
    bool rests_changed = false;
    for (int n = 1; n <= count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const std::string who = "player " + std::to_string(n) + " ";
        if (before.table.RestServed[i] == 1 && now.RestServed[i] != 1)
            return fail(who + "has its rest back within a game");
        rests_changed = rests_changed || before.table.RestServed[i] != now.RestServed[i] ||
                        before.table.RestPending[i] != now.RestPending[i];
        const float from = before.table.TrackPosition[i], to = now.TrackPosition[i];
        const bool off = before.table.CellX[i] == 0 && before.table.CellY[i] == 0;
        const bool moved = from != to || before.table.CellX[i] != now.CellX[i] ||
                           before.table.CellY[i] != now.CellY[i];
        if (!moved) continue;
        if (n != mover) return fail(who + "moved in another player's turn");
        const bool entered =
            off && to == 0 && std::array<float, 2>{now.CellX[i], now.CellY[i]} == StartSquare;
        const bool step = !off && to - from >= 0 && to - from <= 10;
        const bool shortcut = !off && to == 23 && from >= 1 && from <= 10;
        const bool setback = !off && to == 65 && from >= 67 && from <= 76;
        if (!entered && !step && !shortcut && !setback)
            return fail(who + "moved from " + std::to_string(from) + " to " + std::to_string(to) +
                        " in one turn");
    }
    const int current = static_cast<int>(state_.CurrentPlayer);
    if (current == mover && !rests_changed) return true; // the same turn still

    // The turn passes on; whoever is to rest sits it out, the mover too if it has just landed
    // on the rest square, until a player throws: that one is the current player now.
    std::array<bool, game::PlayerSlots> pending{}, rested{};
    for (int n = 1; n <= count; ++n)
        pending[static_cast<std::size_t>(n)] =
            before.table.RestPending[static_cast<std::size_t>(n)] == 1;
    const auto m = static_cast<std::size_t>(mover);
    pending[m] =
        now.RestPending[m] == 1 || (before.table.RestServed[m] == 0 && now.RestServed[m] == 1);
    int n = mover % count + 1;
    for (int sat_out = 0; pending[static_cast<std::size_t>(n)] && sat_out <= count; ++sat_out) {
        pending[static_cast<std::size_t>(n)] = false;
        rested[static_cast<std::size_t>(n)] = true;
        n = n % count + 1;
    }
    if (n != current) return fail("the turn did not pass to the next player who is not resting");
    for (int k = 1; k <= count; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const bool served_now = now.RestServed[i] == 1 && now.RestPending[i] == 0;
        if (rested[i] && !served_now)
            return fail("player " + std::to_string(k) + " did not rest in its turn");
        if (!rested[i] && k != mover &&
            (now.RestServed[i] != before.table.RestServed[i] ||
             now.RestPending[i] != before.table.RestPending[i]))
            return fail("player " + std::to_string(k) + " rested out of turn");
    }
    return true;
}

void RaceWatch::check() {
    ++keys_;
    if (!fault_.empty()) return;
    const bool board = machine_.framebuffer().mode == 7;
    // Off the board, between races, the table holds what the setup has reached so far.
    if (!board && !in_race_) return;
    const int win = winner();
    if (win < 0) {
        fail("more than one car is past 80");
        return;
    }
    if (!board) {
        if (in_race_) {
            // The only way out of a race is a car past 80, in its own turn.
            if (win == 0) {
                fail("the race left the board without a winner");
                return;
            }
            if (static_cast<float>(win) != state_.CurrentPlayer ||
                win != static_cast<int>(last_.current)) {
                fail("the winner is not the player whose turn it was");
                return;
            }
            in_race_ = false;
            ++races_won_;
        }
        return;
    }

    const float count = state_.PlayerCount;
    if (!Whole(count) || count < 2 || count > 10) {
        fail("the player count is not a whole number from 2 to 10 on the board");
        return;
    }
    if (state_.ComputerPlays != 0 && state_.ComputerPlays != 1) {
        fail("the computer neither plays nor does not");
        return;
    }
    if (state_.ComputerPlays == 1 &&
        state_.PlayerTable.PlayerName[static_cast<std::size_t>(count)] != "KOMPIUTERIS") {
        fail("the computer player is not the last");
        return;
    }
    const float current = state_.CurrentPlayer;
    if (!Whole(current) || current < 1 || current > count) {
        fail("the current player is not one of the players");
        return;
    }
    for (const float die : {state_.Die1, state_.Die2, state_.Die3})
        if (!(die == 0 || (Whole(die) && die >= 1 && die <= 6))) {
            fail("a die shows something other than 1 to 6");
            return;
        }
    for (int n = 1; n <= static_cast<int>(count); ++n)
        if (!check_player(n, win)) return;

    if (!in_race_ && win == 0) {
        // A new race: every car off the board, player 1 to throw.
        for (int n = 1; n <= static_cast<int>(count); ++n) {
            const auto i = static_cast<std::size_t>(n);
            if (state_.PlayerTable.TrackPosition[i] != 0 || state_.PlayerTable.RestServed[i] != 0) {
                fail("a new race does not start every car afresh");
                return;
            }
        }
        if (current != 1) {
            fail("a new race does not start with player 1");
            return;
        }
        in_race_ = true;
        ++races_started_;
    } else if (in_race_) {
        if (win != 0) {
            fail("a key was read on the board after the race was won");
            return;
        }
        if (!check_move(last_)) return;
    }
    last_ = {current, state_.PlayerTable};
}

} // namespace soak
