#pragma once
// Scripted games in-process: a key script, the headless machine and a game state.

#include "board/board.h"
#include "board/car_token.h"
#include "board/track.h"
#include "tests/rig.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace race_test {

using headless::ScriptKey;
using screen::Key;
using Why = screen::ProgramEnd::Why;

inline constexpr char Enter = '\r';

// Every byte a key, none waiting.
inline std::vector<ScriptKey> Keys(std::string_view bytes) {
    std::vector<ScriptKey> keys;
    for (char ch : bytes)
        keys.push_back({Key::character(static_cast<std::uint8_t>(ch))});
    return keys;
}

inline void Append(std::vector<ScriptKey>& keys, const std::vector<ScriptKey>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
}

// A human throw: each die stopped by `key` at its value (a cycling die shows value v after
// v - 1 empty polls), then the key that ends the throw.
inline std::vector<ScriptKey> Throw(int d1, int d2, int d3, char key = ' ') {
    const auto stop = [key](int value) {
        return ScriptKey{Key::character(static_cast<std::uint8_t>(key)),
                         static_cast<std::uint64_t>(value - 1)};
    };
    return {stop(d1), stop(d2), stop(d3), {Key::character(' ')}};
}

// Where the screen shows anything but black, and in which colours.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    std::uint32_t colours = 0; // bit c for each colour c seen
};
inline Ink InkOf(const screen::Framebuffer& s, int x1 = 0, int y1 = 0, int x2 = 1 << 30,
                 int y2 = 1 << 30) {
    Ink ink;
    for (int y = std::max(y1, 0); y <= std::min(y2, s.height - 1); ++y) {
        for (int x = std::max(x1, 0); x <= std::min(x2, s.width - 1); ++x) {
            const screen::Colour c = s.at(x, y);
            if (c == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.colours |= 1u << c;
        }
    }
    return ink;
}

// Where the cursor stood, and in what colour, each time a blocking read began to wait; and how
// many keys each statement took.
struct ReadRecorder final : screen::ReadObserver {
    explicit ReadRecorder(const screen::Machine& m) : machine(m) {}
    struct Wait {
        int row, column, colour;
        Ink ink; // what the screen showed
    };
    void blocking_read_starts() override {
        const auto& text = machine.text();
        waits.push_back({text.row, text.column, text.colour, InkOf(machine.framebuffer())});
        if (on_wait) on_wait();
    }
    void key_taken(screen::Statement statement, Key, std::uint64_t) override {
        if (statement == screen::Statement::INKEY) ++inkey_keys;
        if (statement == screen::Statement::INPUT) ++input_keys;
    }
    void line_taken(const screen::Text& line) override { lines.push_back(line); }

    const screen::Machine& machine;
    std::function<void()> on_wait; // called as each blocking read begins to wait
    std::vector<Wait> waits;
    std::vector<screen::Text> lines;
    int inkey_keys = 0, input_keys = 0;
};

// A whole game through the program: the title key, two players, each entering on a 6 and then
// moving 10 a turn on three 1s, until player 1 passes home from 80 to 90.
inline std::vector<ScriptKey> WholeGame() {
    std::vector<ScriptKey> keys = Keys(" n2\rA\rB\r");
    Append(keys, Throw(6, 1, 1));
    Append(keys, Throw(6, 1, 1));
    for (int turn = 0; turn < 17; ++turn)
        Append(keys, Throw(1, 1, 1));
    return keys;
}

// The game's rig with the steps the race tests share.
struct Game : test_rig::GameRig {
    explicit Game(std::vector<ScriptKey> keys, std::uint64_t poll_limit = 0)
        : GameRig(std::move(keys), poll_limit) {}

    // Runs `step` until it returns (nullopt) or the program ends (the reason).
    template <class Step> std::optional<Why> run(Step step) {
        try {
            step(*state, *machine);
        } catch (const screen::ProgramEnd& end) {
            return end.why;
        }
        return std::nullopt;
    }

    // Humans named A, B, C, ... (the last one the computer when `computer`), every car off
    // the board, on the freshly drawn board.
    void on_board(int players, bool computer = false) {
        state->PlayerCount = static_cast<float>(players);
        state->ComputerPlays = computer ? 1.0f : 0.0f;
        for (int n = 1; n <= players; ++n)
            state->PlayerTable.PlayerName[n] =
                screen::Text(std::string_view(&"ABCDEFGHIJ"[n - 1], 1));
        if (computer) state->PlayerTable.PlayerName[players] = screen::Text("KOMPIUTERIS");
        machine->SCREEN(7);
        game::DrawBoard(*machine);
        state->CurrentPlayer = 1;
    }

    // Puts a player's car on the board at `position`, drawn on its square.
    void place(int player, float position) {
        const float current = state->CurrentPlayer;
        state->CurrentPlayer = static_cast<float>(player);
        state->PlayerTable.TrackPosition[player] = position;
        game::MapPositionToCell(*state);
        game::DrawCarToken(*state, *machine, state->CurrentPlayer);
        state->CurrentPlayer = current;
    }
};

} // namespace race_test
