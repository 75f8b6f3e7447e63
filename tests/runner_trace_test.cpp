// The trace's records, field by field.
#include "game/game_state.h"
#include "runner/trace.h"
#include "screen/machine.h"
#include "screen/text/cp775.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using screen::Key;
using Why = screen::ProgramEnd::Why;

// Compares text with text, so even the NaN row can be checked, though a NaN never equals itself as
// a float.
TEST(Trace, NumbersAsTheTraceWritesThem) {
    // Negative zero loses its sign, a fraction gets the short digits that name the float, and the
    // non-finite values carry their own quotes because JSON has no number literal for them.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {3.0f, "3"},
        {-7.0f, "-7"},
        {16777216.0f, "16777216"},
        {1e20f, "100000002004087734272"}, // whole: every digit, no point, no exponent
        {0.1f, "0.1"},                    // not the double's 0.10000000149011612
        {0.3f, "0.3"},
        {-2.5f, "-2.5"},
        {103.25f, "103.25"},
        {1e-10f, "1e-10"},
        {std::numeric_limits<float>::infinity(), "\"inf\""},
        {-std::numeric_limits<float>::infinity(), "\"-inf\""},
        {std::numeric_limits<float>::quiet_NaN(), "\"nan\""},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(runner::FormatNumber(value), text) << text;
}

// Gives neighbouring fields different values where it can, so that a record which swaps or drops
// one no longer matches SomeStateJson. The two must be changed together.
game::GameState SomeState() {
    game::GameState state;
    state.ComputerPlays = 1;
    state.PlayerCount = 3;
    state.CurrentPlayer = 2;
    state.Die1 = 6;
    state.Die2 = 1;
    // A fraction no die can show, which proves the dice are written as floats and not cut to
    // integers.
    state.Die3 = 0.5f;
    state.StopKey1 = screen::Text("\r");
    // The length is given because the text starts with a zero byte; without it the view would end
    // there and be empty. It comes out as [0,72].
    state.StopKey2 = std::string_view("\0H", 2);
    state.PlayerTable.PlayerName[1] = screen::Text(screen::Cp775("ŽANA").view());
    // Slot 10 is the last one written and lies beyond PlayerCount, so the record must list slots 1
    // to 10 whatever the number of players. Slot 0 is left out.
    state.PlayerTable.PlayerName[10] = screen::Text("X");
    state.PlayerTable.TrackPosition[1] = 45;
    state.PlayerTable.CellX[1] = 50;
    state.PlayerTable.CellY[1] = 60;
    state.PlayerTable.RestPending[1] = 1;
    state.PlayerTable.RestServed[2] = 1;
    state.PresenterOffset = 103;
    state.PresentsOffset = 209;
    state.TitleOffset = std::numeric_limits<float>::infinity();
    return state;
}

// The adjacent literals join into one line without spaces. The third stop key, never set in
// SomeState, appears as an empty list.
const std::string SomeStateJson =
    R"({"computer_plays":1,"player_count":3,"current_player":2,"dice":[6,1,0.5],)"
    R"("stop_keys":[[13],[0,72],[]],"players":[)"
    R"({"name":"ŽANA","track_position":45,"cell_x":50,"cell_y":60,"rest_pending":1,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":1},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0},)"
    R"({"name":"X","track_position":0,"cell_x":0,"cell_y":0,"rest_pending":0,"rest_served":0}],)"
    R"("title":{"presenter_offset":103,"presents_offset":209,"title_offset":"inf"}})";

// Whole strings are compared, so the order of fields counts as much as their values.
TEST(Trace, RecordsHaveTheirFieldsInOrder) {
    const game::GameState state = SomeState();
    EXPECT_EQ(runner::KeyRecord(1, screen::Statement::INPUT, Key::character(13), 0, 12, state),
              R"({"n":1,"stmt":"INPUT$","key":[13],"empty_polls":0,"mode":12,"state":)" +
                  SomeStateJson + "}");
    // A scan key is written as two bytes, zero and then its code, where a character key has one.
    EXPECT_EQ(runner::KeyRecord(9, screen::Statement::INKEY, Key::scan(72), 4, 7, state),
              R"({"n":9,"stmt":"INKEY$","key":[0,72],"empty_polls":4,"mode":7,"state":)" +
                  SomeStateJson + "}");
    // The line appears twice: as UTF-8 with its quotes escaped, and as its CP775 bytes, where Ž is
    // the single byte 207.
    EXPECT_EQ(
        runner::LineRecord(4, screen::Text(screen::Cp775("ŽANA \"1\"").view()), 12, state),
        R"({"n":4,"stmt":"LINE INPUT","line":"ŽANA \"1\"","line_bytes":[207,65,78,65,32,34,49,34],)"
        R"("empty_polls":0,"mode":12,"state":)" +
            SomeStateJson + "}");
    EXPECT_EQ(runner::EndRecord(Why::KeysUsedUp, 7, state),
              R"({"end":"keys","mode":7,"state":)" + SomeStateJson + "}");
    // The first 15 characters run through the comma after "polls", so the reason is matched whole;
    // the state after it is already checked above.
    EXPECT_EQ(runner::EndRecord(Why::PollLimit, 7, state).substr(0, 15), R"({"end":"polls",)");
    EXPECT_EQ(runner::EndRecord(Why::End, 7, state).substr(0, 13), R"({"end":"END",)");
}

} // namespace
